#include "stats/message_senders.h"

#include <algorithm>

#include "stats/display_name_memo.h"
#include "stats/period_filter.h"
#include "stats/stats_sql.h"
#include "stats/target_guid.h"
#include "store/message_row_filter.h"
#include "store/messages_store.h"

namespace vibeloom::inline stats {
namespace {

// Reserving the full limit up front would let a huge (but valid) limit
// allocate gigabytes for a small chat; past this the map grows as it fills.
constexpr int32_t kMaxReservedSenders = 1 << 17;

}  // namespace

SendersByGuid readMessageSenders(int64_t chatId, const DisplayNames& names, int32_t messageLimit,
                                 StoreErrorCodes codes, const MessagesSource& database,
                                 const StatsPeriod& period) {
    Connection connection = openMessagesStore(codes.open, "Unknown SQLite error", database);
    // A reaction may answer any earlier message: only the end bounds targets.
    const PeriodFilter filter = PeriodFilter::untilEnd(period);
    Statement statement =
        filter.prepare(connection, MessageRowFilter(connection).statement(stats_sql::kSenderByGuid),
                       "m.date", codes.prepare, chatId);
    statement.bindInt(filter.position(2), messageLimit);

    SendersByGuid senders;
    senders.reserve(static_cast<size_t>(std::clamp(messageLimit, 0, kMaxReservedSenders)));
    DisplayNameMemo memo(names);
    std::string guidScratch, senderScratch;
    while (statement.step()) {
        const std::optional<std::string_view> guid = statement.columnTextView(0, guidScratch);
        if (!guid)
            continue;
        const std::optional<std::string_view> sender = statement.columnTextView(1, senderScratch);
        target_guid::addSender(senders, *guid, memo.displayName(sender.value_or("Unknown")));
    }
    return senders;
}

}  // namespace vibeloom::inline stats
