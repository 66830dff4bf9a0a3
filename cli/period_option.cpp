/*
 * Reads period options from a command's arguments and turns the choice into a concrete time range.
 * Callers offer each argument to take(), which remembers at most one choice, and ask for the range
 * once the arguments are used up. The calendar work is left to PeriodCalendar, and for the last
 * twelve months the clock is read when the range is asked for, not when the option is parsed.
 */
#include "cli/period_option.h"

#include <charconv>
#include <cmath>
#include <ctime>
#include <optional>

#include "cli/cli_setup.h"
#include "demo/demo_data.h"
#include "stats/period_calendar.h"

namespace vibeloom::cli {
namespace {

constexpr int kFirstYear = 1970;
constexpr int kLastYear = 9999;

int parseYear(const std::string& text) {
    int year = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), year);
    // The length and end checks refuse "20a4", where parsing stops at the letter, and the range
    // check refuses "0199", which parses as 199.
    if (text.size() != 4 || error != std::errc() || end != text.data() + text.size() ||
        year < kFirstYear || year > kLastYear)
        throw UsageError{"--year needs a year YYYY, got: " + text};
    return year;
}

}  // namespace

void PeriodOption::choose(Choice choice, const std::string& arg) {
    // The same option given twice is refused too, since any earlier choice counts.
    if (choice_ != Choice::allTime)
        throw UsageError{"Give one period only: --year YYYY or --last-12-months, not " + arg};
    choice_ = choice;
}

size_t PeriodOption::take(const Arguments& args, size_t index) {
    const std::string& arg = args[index];
    if (arg == "--last-12-months") {
        choose(Choice::lastTwelveMonths, arg);
        return 1;
    }
    if (arg != "--year")
        return 0;
    choose(Choice::year, arg);
    if (index + 1 >= args.size())
        throw UsageError{"--year needs a year YYYY"};
    year_ = parseYear(args[index + 1]);
    return 2;
}

StatsPeriod PeriodOption::period() const {
    switch (choice_) {
        case Choice::allTime:
            return {};
        case Choice::year:
            return PeriodCalendar().calendarYear(year_);
        case Choice::lastTwelveMonths: {
            const auto now =
                std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
            return PeriodCalendar().lastTwelveMonths(Instant(now.time_since_epoch()));
        }
    }
    return {};
}

StatsPeriod PeriodOption::periodFor(long long chatId) const {
    // With all time chosen the demo chat passes and gets the default period.
    if (chatId == demo::kDemoChatId && choice_ != Choice::allTime)
        throw UsageError{
            "The demo chat has fixed numbers for no period: leave out --year and --last-12-months"};
    return period();
}

std::string periodKindName(const StatsPeriod& period) {
    switch (period.kind) {
        case StatsPeriod::Kind::allTime:
            return "all-time";
        case StatsPeriod::Kind::year:
            return "year";
        case StatsPeriod::Kind::lastTwelveMonths:
            return "last-12-months";
    }
    return {};
}

std::string isoUtc(Instant instant) {
    const double seconds = instant.time_since_epoch().count();
    // Rounds down rather than towards zero, so -0.5 becomes -1 and an instant before 1970 does not
    // move forward in time.
    const auto whole = static_cast<std::time_t>(std::floor(seconds));
    std::tm parts{};
    gmtime_r(&whole, &parts);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return buffer;
}

ChatPeriodRequest parseChatPeriodArguments(const Arguments& args, const std::string& command) {
    ChatPeriodRequest request;
    std::optional<long long> chatId;
    PeriodOption period;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--json") {
            request.json = true;
        } else if (const size_t taken = period.take(args, i)) {
            // The loop adds one itself: for "--year 2024" taken is 2, so i moves on by 1 here and
            // then past the year.
            i += taken - 1;
        } else if (arg.starts_with("--") || chatId) {
            throw UsageError{"Unknown argument for " + command + ": " + arg};
        } else {
            // A negative id such as "-1" has a single dash, so it arrives here and not in the
            // error above.
            chatId = parseChatId(arg);
        }
    }
    if (!chatId)
        throw UsageError{command + " needs a CHAT_ID"};
    request.chatId = *chatId;
    // Resolved after the loop because CHAT_ID may come after the period options, and the demo
    // check needs it.
    request.period = period.periodFor(request.chatId);
    return request;
}

}  // namespace vibeloom::cli
