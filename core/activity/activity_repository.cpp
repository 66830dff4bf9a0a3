/*
 * Builds one chat's activity in two passes over its messages: the first feeds the sender and
 * instant of each dated row to a tally, the second feeds the texts to an emoji counter. Both
 * passes share one connection, one row filter and one period filter, so they work on the same
 * choice of messages. Sender labels become small member indexes on the way in, and the names
 * gathered beside them go back to the tally at the end, where index and name must still match. The
 * demo chat returns before a store is opened.
 */
#include "activity/activity_repository.h"

#include <unordered_map>

#include "activity/activity_sql.h"
#include "activity/activity_tally.h"
#include "activity/demo_activity.h"
#include "activity/emoji_tally.h"
#include "demo/demo_data.h"
#include "stats/count_maps.h"
#include "stats/display_name_memo.h"
#include "stats/period_filter.h"
#include "store/attributed_body.h"
#include "store/message_row_filter.h"
#include "store/messages_store.h"

namespace vibeloom::inline activity::ActivityRepository {
namespace {

constexpr size_t kTopEmoji = 10;

// Sender labels to member indexes: handles of one contact are one member.
class MemberIndex {
  public:
    explicit MemberIndex(const DisplayNames& names) : names_(names) {}

    // A label seen before is answered from byLabel_ without resolving its name again. For a new
    // label the name decides: if two handles both display as "Ann", the first gets index 0 and the
    // second label is stored with 0 as well.
    size_t of(std::string_view label) {
        if (const auto found = byLabel_.find(label); found != byLabel_.end())
            return found->second;
        const std::string& name = names_.displayName(label);
        // The size is taken before the insertion, so a new name gets the next free index, which is
        // also its position in ordered_.
        const auto [named, added] = byName_.emplace(name, byName_.size());
        if (added)
            ordered_.push_back(name);
        return byLabel_.emplace(std::string(label), named->second).first->second;
    }

    const std::vector<std::string>& names() const { return ordered_; }

  private:
    DisplayNameMemo names_;
    std::unordered_map<std::string, size_t, TransparentStringHash, std::equal_to<>> byLabel_;
    std::unordered_map<std::string, size_t> byName_;
    std::vector<std::string> ordered_;
};

ChatActivity readRows(const Connection& connection, const MessageRowFilter& rowFilter,
                      const PeriodFilter& filter, int64_t chatId, const DisplayNames& names,
                      const std::string& timeZoneId) {
    LocalClock clock(timeZoneId);
    ActivityTally tally(clock);
    MemberIndex members(names);
    Statement rows = filter.prepare(connection, rowFilter.statement(activity_sql::kRows), "m.date",
                                    ErrorCode::activityRowsPrepare, chatId);
    std::string scratch;
    while (rows.step()) {
        // Skipped before the sender is looked up, so a row without a usable date gives nobody an
        // index.
        const std::optional<Instant> date = columnMessageDate(rows, 1);
        if (!date)
            continue;
        const std::string_view person = rows.columnTextView(0, scratch).value_or("Unknown");
        tally.add(members.of(person), date->time_since_epoch().count());
    }
    return tally.result(members.names());
}

std::vector<EmojiCount> readEmoji(const Connection& connection, const MessageRowFilter& rowFilter,
                                  const PeriodFilter& filter, int64_t chatId) {
    EmojiTally emoji;
    // The texts come in no set order, which counting does not mind; the tally above does need its
    // rows sorted by instant.
    Statement texts = filter.prepare(
        connection, rowFilter.statement(readingEffectiveText(connection, activity_sql::kTexts)),
        "m.date", ErrorCode::activityTextsPrepare, chatId);
    std::string scratch;
    while (texts.step()) {
        if (const auto text = texts.columnTextView(0, scratch))
            emoji.add(*text);
    }
    return emoji.top(kTopEmoji);
}

}  // namespace

ChatActivity chatActivity(int64_t chatId, const DisplayNames& names, const MessagesSource& database,
                          const StatsPeriod& period, const std::string& timeZoneId) {
    if (chatId == demo::kDemoChatId)
        return demo_activity::chatActivity();
    const Connection connection =
        openMessagesStore(ErrorCode::activityOpen, "Unknown SQLite error", database);
    const PeriodFilter filter = PeriodFilter::within(period);
    const MessageRowFilter rowFilter(connection);
    ChatActivity activity = readRows(connection, rowFilter, filter, chatId, names, timeZoneId);
    activity.emoji = readEmoji(connection, rowFilter, filter, chatId);
    return activity;
}

}  // namespace vibeloom::inline activity::ActivityRepository
