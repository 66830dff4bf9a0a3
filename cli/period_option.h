#pragma once
// The period options of `stats` and `storypack`: --year YYYY or
// --last-12-months, at most one of them; none means all time.
#include <string>

#include "cli/cli_command.h"
#include "stats/stats_period.h"

namespace vibeloom::cli {

class PeriodOption {
  public:
    // Takes args[index] (and the year after --year) when it is a period
    // option: returns how many arguments it took, 0 when it is not one.
    // Throws UsageError for a second period, a missing or bad year.
    size_t take(const Arguments& args, size_t index);

    // The chosen period in the user's time zone, the last twelve months
    // ending at the current whole second.
    StatsPeriod period() const;

    // period(), refused with a UsageError for the demo chat: its numbers are
    // fixed and cover no period, so a period would only mislabel them.
    StatsPeriod periodFor(long long chatId) const;

  private:
    enum class Choice { allTime, year, lastTwelveMonths };
    void choose(Choice choice, const std::string& arg);

    Choice choice_ = Choice::allTime;
    int year_ = 0;
};

// A per-chat command's arguments: CHAT_ID, --json and the period options.
struct ChatPeriodRequest {
    long long chatId = 0;
    bool json = false;
    StatsPeriod period;
};
// `command` names the command in usage errors ("stats").
ChatPeriodRequest parseChatPeriodArguments(const Arguments& args, const std::string& command);

// "year" or "last-12-months" ("all-time" for all time), as the JSON names it.
std::string periodKindName(const StatsPeriod& period);
// ISO 8601 in UTC to the whole second, e.g. "2025-12-31T23:00:00Z".
std::string isoUtc(Instant instant);

}  // namespace vibeloom::cli
