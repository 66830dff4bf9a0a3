#pragma once
// Instants as the user's wall clock reads them: the local day, weekday and
// hour in one time zone (by default ICU's, which follows TZ). One clock is for
// one thread at a time.
#include <unicode/uversion.h>

#include <cstdint>
#include <memory>
#include <string>

U_NAMESPACE_BEGIN
class TimeZone;
class BasicTimeZone;
U_NAMESPACE_END

namespace vibeloom::inline activity {

struct LocalTime {
    int64_t day = 0;  // local calendar days since 1970-01-01
    int weekday = 0;  // 0 Monday ... 6 Sunday
    int hour = 0;     // 0...23
};

class LocalClock {
  public:
    // timeZoneId: an Olson id such as "Europe/Berlin"; empty means ICU's
    // default zone. Throws std::runtime_error for a zone ICU does not know.
    explicit LocalClock(const std::string& timeZoneId = {});
    ~LocalClock();
    LocalClock(const LocalClock&) = delete;
    LocalClock& operator=(const LocalClock&) = delete;

    // Instants in ascending order are cheap: the zone is asked again only
    // past its next offset change.
    LocalTime at(double unixSeconds);

  private:
    void learnOffset(double unixSeconds);

    std::unique_ptr<icu::TimeZone> zone_;
    const icu::BasicTimeZone* transitions_ = nullptr;  // zone_ when it lists its changes
    double offsetSeconds_ = 0;
    double offsetFrom_ = 0;   // the offset holds in [offsetFrom_, offsetUntil_)
    double offsetUntil_ = 0;  // seconds since 1970
};

}  // namespace vibeloom::inline activity
