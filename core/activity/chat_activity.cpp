/*
 * Formats days and months with zero-padded fields, so for years 0 to 9999 the texts sort as
 * strings in calendar order.
 */
#include "activity/chat_activity.h"

#include <cstdio>

namespace vibeloom::inline activity {

std::string ActivityDate::isoText() const {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u", year, month, day);
    return buffer;
}

std::string ActivityMonth::isoText() const {
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u", year, month);
    return buffer;
}

}  // namespace vibeloom::inline activity
