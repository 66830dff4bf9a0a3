#pragma once
// Shared by the life-analysis tests: fixed ICU defaults (the user's locale and
// time zone) for the duration of a test, and dates as chat.db stores them.
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "store/messages_store.h"
#include "support/chat_db_fixture.h"

namespace vibeloom::life_analysis_test {

// Sets ICU's default locale and time zone and puts the previous ones back.
class UserLocaleScope {
  public:
    explicit UserLocaleScope(const char* locale = "en_US", const char* zone = "UTC")
        : previousLocale_(icu::Locale::getDefault()),
          previousZone_(icu::TimeZone::createDefault()) {
        set(icu::Locale(locale), icu::TimeZone::createTimeZone(zone));
    }
    ~UserLocaleScope() { set(previousLocale_, previousZone_.release()); }
    UserLocaleScope(const UserLocaleScope&) = delete;
    UserLocaleScope& operator=(const UserLocaleScope&) = delete;

  private:
    static void set(const icu::Locale& locale, icu::TimeZone* zone) {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(locale, status);
        icu::TimeZone::adoptDefault(zone);
        if (U_FAILURE(status))
            throw std::runtime_error("cannot set the ICU default locale");
    }

    icu::Locale previousLocale_;
    std::unique_ptr<icu::TimeZone> previousZone_;
};

// Seconds since 1970 (UTC) for a civil date and time.
inline int64_t unixSeconds(int year, unsigned month, unsigned day, int hour = 12, int minute = 0,
                           int second = 0) {
    using namespace std::chrono;
    const sys_days date =
        year_month_day{std::chrono::year(year), std::chrono::month(month), std::chrono::day(day)};
    return duration_cast<seconds>(date.time_since_epoch()).count() + hour * 3600 + minute * 60 +
           second;
}

inline Instant instantAt(int64_t unix) {
    return Instant(std::chrono::duration<double>(static_cast<double>(unix)));
}

inline Instant instantAt(int year, unsigned month, unsigned day, int hour = 12, int minute = 0) {
    return instantAt(unixSeconds(year, month, day, hour, minute));
}

// message.date as current macOS writes it: nanoseconds since 2001-01-01.
inline int64_t nanosecondDate(int64_t unix) {
    return (unix - 978'307'200) * 1'000'000'000;
}

// message.date as old histories write it: whole seconds since 2001-01-01.
inline int64_t secondDate(int64_t unix) {
    return unix - 978'307'200;
}

// A message row; associatedGuid makes it a tapback of that kind.
inline testing::FixtureMessage fixtureMessage(
    int64_t chat, std::optional<std::string> text, bool fromMe, int64_t handle, int64_t date,
    std::optional<std::string> associatedGuid = std::nullopt, int associatedType = 0) {
    testing::FixtureMessage m;
    m.chatId = chat;
    m.text = std::move(text);
    m.fromMe = fromMe;
    m.handleId = handle;
    m.date = date;
    m.associatedGuid = std::move(associatedGuid);
    m.associatedType = associatedType;
    return m;
}

}  // namespace vibeloom::life_analysis_test
