/*
 * Builds two guid-to-sender maps from one query: the larger takes each row that has a guid, the
 * smaller just those among the first limits.smaller rows. That prefix equals a separate, shorter
 * query only if the cut falls between two different dates. When it falls inside a tie, the smaller
 * map is returned as nullopt.
 */
#include "stats/sender_maps.h"

#include <algorithm>

#include "stats/display_name_memo.h"
#include "stats/period_filter.h"
#include "stats/stats_sql.h"
#include "stats/target_guid.h"
#include "store/message_row_filter.h"
#include "store/messages_store.h"

namespace vibeloom::inline stats {
namespace {

// Positions must follow the column order of kSenderByGuidWithDate.
constexpr int kGuidColumn = 0;
constexpr int kSenderColumn = 1;
constexpr int kDateColumn = 2;

// As in readMessageSenders: a huge limit must not reserve gigabytes up front.
constexpr int32_t kMaxReservedSenders = 1 << 17;

// Dates compared as integers: values SQLite orders apart may read as equal
// (then the boundary counts as tied and the smaller map is scanned on its
// own), never the other way round.
std::optional<int64_t> dateOf(const Statement& statement) {
    if (statement.columnIsNull(kDateColumn))
        return std::nullopt;
    return statement.columnInt64(kDateColumn);
}

SendersByGuid reserved(int32_t limit) {
    SendersByGuid senders;
    senders.reserve(static_cast<size_t>(std::clamp(limit, 0, kMaxReservedSenders)));
    return senders;
}

}  // namespace

SenderMaps readSenderMaps(int64_t chatId, const DisplayNames& names, SenderMapLimits limits,
                          StoreErrorCodes codes, const MessagesSource& database,
                          const StatsPeriod& period) {
    Connection connection = openMessagesStore(codes.open, "Unknown SQLite error", database);
    // Bounded by the period's end alone, so reactions in the period still find older targets.
    const PeriodFilter filter = PeriodFilter::untilEnd(period);
    Statement statement = filter.prepare(
        connection, MessageRowFilter(connection).statement(stats_sql::kSenderByGuidWithDate),
        "m.date", codes.prepare, chatId);
    // The smaller limit must not exceed this one, or its map would be cut short.
    statement.bindInt(filter.position(2), limits.larger);

    SenderMaps maps{reserved(limits.larger), std::nullopt};
    SendersByGuid smaller = reserved(limits.smaller);
    bool boundaryTied = false;
    std::optional<int64_t> previousDate;
    DisplayNameMemo memo(names);
    std::string guidScratch, senderScratch;
    for (int64_t row = 0; statement.step(); ++row) {
        const std::optional<int64_t> date = dateOf(statement);
        // Rows count from 0, so with a smaller limit of 3 this compares row 3, the first left out,
        // with row 2. Two null dates count as tied. At limit 0 there is no earlier row, and the
        // empty map is exact.
        if (row == limits.smaller && row > 0)
            boundaryTied = date == previousDate;
        // Set before the guid check because rows without a guid use up the limit too.
        previousDate = date;
        const std::optional<std::string_view> guid =
            statement.columnTextView(kGuidColumn, guidScratch);
        if (!guid)
            continue;
        const std::optional<std::string_view> sender =
            statement.columnTextView(kSenderColumn, senderScratch);
        const std::string& name = memo.displayName(sender.value_or("Unknown"));
        target_guid::addSender(maps.larger, *guid, name);
        if (row < limits.smaller)
            target_guid::addSender(smaller, *guid, name);
    }
    if (!boundaryTied)
        maps.smaller = std::move(smaller);
    return maps;
}

}  // namespace vibeloom::inline stats
