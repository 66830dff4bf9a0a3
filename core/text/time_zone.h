#pragma once
#include <unicode/timezone.h>

#include <memory>
#include <string>

namespace vibeloom::text {

// The zone with this IANA name, or the user's own (TZ) for an empty one.
// Throws std::runtime_error for a name ICU does not know.
std::unique_ptr<icu::TimeZone> zoneNamed(const std::string& id);

}  // namespace vibeloom::text
