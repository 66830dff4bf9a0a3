#include "stats/chat_row_pass.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

#include "stats/display_name_memo.h"
#include "stats/period_filter.h"
#include "stats/premium_stats_repository.h"
#include "stats/reaction_kind.h"
#include "stats/target_guid.h"
#include "store/message_row_filter.h"
#include "store/messages_store.h"

namespace vibeloom::inline stats {
namespace {

enum Column { kGuid, kAssociatedGuid, kType, kFromMe, kHandle, kDate, kInPeriod };

constexpr int kWithinParameter = 2, kUntilEndParameter = 6;

// Every row any statistic reads: the ordinary messages and the tapbacks the
// counts take (the laughs and the reaction mix are among them).
}  // namespace

std::string ChatRowPass::statement(const Connection& connection, const StatsPeriod& period) {
    const PeriodFilter within = PeriodFilter::within(period);
    const PeriodFilter untilEnd = PeriodFilter::untilEnd(period);
    std::string sql =
        "SELECT\n"
        "  m.guid,\n"
        "  m.associated_message_guid,\n"
        "  m.associated_message_type,\n"
        "  m.is_from_me,\n"
        "  COALESCE(h.id, 'Unknown') AS handle,\n"
        "  m.date";
    if (!within.isAllTime())
        sql += ",\n  " + within.condition("m.date", kWithinParameter) + " AS in_period";
    sql +=
        "\nFROM message m\n"
        "JOIN chat_message_join cmj ON cmj.message_id = m.ROWID\n"
        "LEFT JOIN handle h ON h.ROWID = m.handle_id\n"
        "WHERE cmj.chat_id = ?1\n";
    if (!untilEnd.isAllTime())
        sql += "  AND " + untilEnd.condition("m.date", kUntilEndParameter) + "\n";
    sql +=
        "  AND (m.associated_message_guid IS NULL\n"
        "       OR m.associated_message_type BETWEEN 2000 AND 2005)";
    sql += MessageRowFilter(connection).condition("m");
    return sql + ";";
}

namespace {

// SQLite's "value = n" for a column read here: only numbers equal numbers.
bool sqlEquals(sqlite3_stmt* s, int column, double n) {
    switch (sqlite3_column_type(s, column)) {
        case SQLITE_INTEGER:
            return static_cast<double>(sqlite3_column_int64(s, column)) == n;
        case SQLITE_FLOAT:
            return sqlite3_column_double(s, column) == n;
        default:
            return false;
    }
}

std::string_view rawText(sqlite3_stmt* s, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
    return text ? std::string_view(text, static_cast<size_t>(sqlite3_column_bytes(s, column)))
                : std::string_view();
}

// A sender label ("Me" or a handle) as the statements group it: by its
// bytes. Counts are kept per label and turned into maps by display name in
// the order the grouped statements return their groups, so the maps iterate
// as theirs do.
struct Label {
    std::string raw;
    uint32_t name;
    int64_t messages = 0;
    std::vector<std::pair<double, int64_t>> givenByType;  // the raw type, as grouped
};

class Labels {
  public:
    explicit Labels(const DisplayNames& names) : memo_(names) {}

    uint32_t of(std::string_view raw, const Statement& statement, int column,
                std::vector<std::string>& names) {
        if (const auto found = index_.find(raw); found != index_.end())
            return found->second;
        std::string display;
        if (raw == "Me") {
            display = memo_.displayName("Me");
        } else {
            std::string scratch;
            display =
                memo_.displayName(statement.columnTextView(column, scratch).value_or("Unknown"));
        }
        const auto name = static_cast<uint32_t>(names.size());
        names.push_back(std::move(display));
        const auto label = static_cast<uint32_t>(labels_.size());
        labels_.push_back({std::string(raw), name, 0, {}});
        index_.emplace(std::string(raw), label);
        return label;
    }
    Label& operator[](uint32_t label) { return labels_[label]; }
    std::vector<const Label*> inGroupOrder() const {
        std::vector<const Label*> ordered;
        for (const Label& label : labels_) ordered.push_back(&label);
        std::sort(ordered.begin(), ordered.end(),
                  [](const Label* a, const Label* b) { return a->raw < b->raw; });
        return ordered;
    }

  private:
    DisplayNameMemo memo_;
    std::vector<Label> labels_;
    std::unordered_map<std::string, uint32_t, TransparentStringHash, std::equal_to<>> index_;
};

void addGiven(Label& label, double type) {
    for (auto& [t, count] : label.givenByType) {
        if (t == type) {
            ++count;
            return;
        }
    }
    label.givenByType.emplace_back(type, 1);
}

int64_t dateOrder(const ChatRowPass::Row& row) {
    return row.date;
}

}  // namespace

ChatRowPass ChatRowPass::read(int64_t chatId, const DisplayNames& names,
                              const MessagesSource& database, const StatsPeriod& period) {
    Connection connection =
        openMessagesStore(ErrorCode::sharedScanOpen, "Unknown SQLite error", database);
    Statement statement = Statement::prepare(connection, ChatRowPass::statement(connection, period),
                                             ErrorCode::sharedScanPrepare);
    statement.bindInt64(1, chatId);
    const bool allTime = period.isAllTime();
    if (!allTime) {
        PeriodFilter::within(period).bindBounds(statement, kWithinParameter);
        PeriodFilter::untilEnd(period).bindBounds(statement, kUntilEndParameter);
    }

    ChatRowPass pass;
    Labels labels(names);
    std::string scratch;
    sqlite3_stmt* s = statement.get();
    auto keep = [&](std::vector<Row>& rows, int textColumn, uint32_t name, uint8_t kind,
                    uint8_t flags) {
        const std::string_view text = *statement.columnTextView(textColumn, scratch);
        if (sqlite3_column_type(s, kDate) == SQLITE_INTEGER)
            flags |= integerDate;
        rows.push_back({sqlite3_column_int64(s, kDate), pass.texts_.size(),
                        static_cast<uint32_t>(text.size()), name, kind, flags});
        pass.texts_.append(text);
    };
    while (statement.step()) {
        const bool inPeriod = allTime || sqlite3_column_int(s, kInPeriod) != 0;
        const std::string_view handle = rawText(s, kHandle);
        if (sqlite3_column_type(s, kAssociatedGuid) == SQLITE_NULL) {
            const uint32_t sender = labels.of(sqlEquals(s, kFromMe, 1) ? "Me" : handle, statement,
                                              kHandle, pass.names_);
            if (inPeriod)
                ++labels[sender].messages;
            if (sqlite3_column_type(s, kGuid) != SQLITE_NULL)
                keep(pass.senderRows_, kGuid, labels[sender].name, 0, 0);
            continue;
        }
        if (!inPeriod)
            continue;
        const bool integerType = sqlite3_column_type(s, kType) == SQLITE_INTEGER;
        const double type = sqlite3_column_double(s, kType);
        const std::optional<ReactionKind> kind =
            reaction_kind::fromRawValue(sqlite3_column_int64(s, kType));
        if (kind) {
            addGiven(labels[labels.of(sqlEquals(s, kFromMe, 1) ? "Me" : handle, statement, kHandle,
                                      pass.names_)],
                     type);
        }
        const uint32_t reactor = labels.of(sqlite3_column_int64(s, kFromMe) == 1 ? "Me" : handle,
                                           statement, kHandle, pass.names_);
        uint8_t flags = 0;
        if (type == reaction_kind::rawValue(ReactionKind::laughed))
            flags |= laugh;
        if (integerType || type == std::floor(type))
            flags |= mixed;
        const uint8_t code = kind ? static_cast<uint8_t>(reaction_kind::rawValue(*kind) - 1999) : 0;
        keep(pass.reactionRows_, kAssociatedGuid, labels[reactor].name, code, flags);
    }

    // The grouped statements return their groups in the order they group by.
    const std::vector<const Label*> ordered = labels.inGroupOrder();
    for (const Label* label : ordered) {
        if (label->messages > 0)
            pass.messagesPerPerson_[pass.names_[label->name]] += label->messages;
    }
    std::map<double, std::vector<std::pair<const Label*, int64_t>>> givenByType;
    for (const Label* label : ordered) {
        for (const auto& [type, count] : label->givenByType)
            givenByType[type].emplace_back(label, count);
    }
    for (const auto& [type, givers] : givenByType) {
        const ReactionKind kind = *reaction_kind::fromRawValue(static_cast<long long>(type));
        for (const auto& [label, count] : givers)
            pass.reactionsGivenByKind_[kind][pass.names_[label->name]] += count;
    }
    return pass;
}

std::string_view ChatRowPass::textOf(const Row& row) const {
    return std::string_view(texts_).substr(row.textOffset, row.textLength);
}

// The rows with all of `flags`, newest first; equal dates, the one read
// later first, as a walk down the date index gives them.
std::optional<std::vector<uint32_t>> ChatRowPass::newest(const std::vector<Row>& rows,
                                                         int32_t limit, uint8_t flags) const {
    std::vector<uint32_t> picked;
    bool readInOrder = true;
    for (uint32_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        if ((row.flags & flags) != flags)
            continue;
        if (!(row.flags & integerDate))
            return std::nullopt;
        if (!picked.empty() && dateOrder(rows[picked.back()]) > dateOrder(row))
            readInOrder = false;
        picked.push_back(i);
    }
    const auto later = [&](uint32_t a, uint32_t b) {
        return rows[a].date != rows[b].date ? rows[a].date > rows[b].date : a > b;
    };
    const size_t wanted = static_cast<size_t>(limit);
    if (readInOrder) {
        std::reverse(picked.begin(), picked.end());
    } else if (picked.size() > wanted) {
        std::partial_sort(picked.begin(), picked.begin() + static_cast<ptrdiff_t>(wanted) + 1,
                          picked.end(), later);
    } else {
        std::sort(picked.begin(), picked.end(), later);
    }
    if (picked.size() > wanted) {
        if (wanted > 0 && rows[picked[wanted - 1]].date == rows[picked[wanted]].date)
            return std::nullopt;
        picked.resize(wanted);
    }
    return picked;
}

std::optional<SendersByGuid> ChatRowPass::senders(int32_t limit) const {
    const auto window = newest(senderRows_, limit, 0);
    if (!window)
        return std::nullopt;
    SendersByGuid senders;
    senders.reserve(window->size());
    for (uint32_t i : *window) {
        const Row& row = senderRows_[i];
        target_guid::addSender(senders, textOf(row), names_[row.name]);
    }
    return senders;
}

std::optional<CountsByKind> ChatRowPass::reactionsReceivedByKind(const SendersByGuid& senders,
                                                                 int32_t limit) const {
    const auto window = newest(reactionRows_, limit, 0);
    if (!window)
        return std::nullopt;
    CountsByKind received;
    for (uint32_t i : *window) {
        const Row& row = reactionRows_[i];
        if (row.kind == 0)
            continue;
        if (const std::string* target = target_guid::findSender(senders, textOf(row)))
            received[static_cast<ReactionKind>(row.kind + 1999)][*target] += 1;
    }
    return received;
}

std::optional<std::vector<PremiumStatsRepository::DirectedEdge>> ChatRowPass::laughEdges(
    const SendersByGuid& senders, int32_t limit) const {
    const auto window = newest(reactionRows_, limit, laugh);
    if (!window)
        return std::nullopt;
    std::unordered_map<std::string, CountsByName> links;
    for (uint32_t i : *window) {
        const Row& row = reactionRows_[i];
        if (const std::string* target = target_guid::findSender(senders, textOf(row)))
            links[names_[row.name]][*target] += 1;
    }
    return PremiumStatsRepository::edgeList(links, 1);
}

std::optional<PremiumStatsRepository::ReactionAggregates> ChatRowPass::reactionAggregates(
    const SendersByGuid& senders, int32_t limit) const {
    const auto window = newest(reactionRows_, limit, mixed);
    if (!window)
        return std::nullopt;
    PremiumStatsRepository::ReactionAggregates aggregates;
    for (uint32_t i : *window) {
        const Row& row = reactionRows_[i];
        if (row.kind == 0)
            continue;
        const std::string* target = target_guid::findSender(senders, textOf(row));
        if (!target)
            continue;
        const std::string& reactor = names_[row.name];
        const auto kind = static_cast<ReactionKind>(row.kind + 1999);
        aggregates.total += 1;
        aggregates.givenByPerson[reactor] += 1;
        aggregates.receivedByPerson[*target] += 1;
        aggregates.givenByPersonAndKind[reactor][kind] += 1;
    }
    return aggregates;
}

}  // namespace vibeloom::inline stats
