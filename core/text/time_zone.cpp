/*
 * Looks up an ICU time zone by name and hands ownership to the caller.
 */
#include "text/time_zone.h"

#include <stdexcept>

namespace vibeloom::text {

std::unique_ptr<icu::TimeZone> zoneNamed(const std::string& id) {
    if (id.empty())
        return std::unique_ptr<icu::TimeZone>(icu::TimeZone::createDefault());
    std::unique_ptr<icu::TimeZone> zone(
        icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(id)));
    // ICU answers an unrecognised name with its "unknown" zone, not null, so the result has to be
    // compared.
    if (!zone || *zone == icu::TimeZone::getUnknown())
        throw std::runtime_error("Unknown time zone " + id);
    return zone;
}

}  // namespace vibeloom::text
