/*
 * Steps one SQL statement over a chat and keeps compact rows, so that later questions are answered
 * from memory without the database. read() gives each row a sender label through Handles and
 * Labels, files it under senderRows_ or reactionRows_, and at the end folds the label counts into
 * maps by display name. The window functions all start from newest(), which picks row indexes by
 * date, and pass its nullopt on to their caller. received(), laughs() and aggregates() then count
 * over the picked reactions, with the target's sender found either in a guid map or in the ranked
 * index built by newestSenders().
 */
#include "stats/chat_row_pass.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

#include "errors/domain_error.h"
#include "stats/display_name_memo.h"
#include "stats/period_filter.h"
#include "stats/premium_stats_repository.h"
#include "stats/reaction_kind.h"
#include "stats/target_guid.h"
#include "store/message_row_filter.h"
#include "store/messages_store.h"

namespace vibeloom::inline stats {
namespace {

// These are result column positions, so the order must match the SELECT list in statement().
// kInPeriod exists only when a period is set.
enum Column { kGuid, kAssociatedGuid, kType, kFromMe, kRowId, kHandleId, kDate, kInPeriod };

// Parameter 1 is the chat id. The period's own bounds start at 2 and the end bound at 6, which
// leaves numbers 2 to 5 for the first condition.
constexpr int kWithinParameter = 2, kUntilEndParameter = 6;

// A row's member as the statements' LEFT JOIN of `handle` names it, asked
// once per handle instead of joined on every row.
constexpr const char* kHandleOfMessage =
    "SELECT COALESCE(h.id, 'Unknown')\n"
    "FROM message m\n"
    "LEFT JOIN handle h ON h.ROWID = m.handle_id\n"
    "WHERE m.ROWID = ?1;";

// Every row any statistic reads: the ordinary messages and the tapbacks the
// counts take (the laughs and the reaction mix are among them).
}  // namespace

// The period enters twice: as the in_period column, which only marks rows, and as an end bound in
// WHERE, which drops them. Rows before the start must still come back, because a tapback within
// the period may target an older message.
std::string ChatRowPass::statement(const Connection& connection, const StatsPeriod& period) {
    const PeriodFilter within = PeriodFilter::within(period);
    const PeriodFilter untilEnd = PeriodFilter::untilEnd(period);
    std::string sql =
        "SELECT\n"
        "  m.guid,\n"
        "  m.associated_message_guid,\n"
        "  m.associated_message_type,\n"
        "  m.is_from_me,\n"
        "  m.ROWID,\n"
        "  m.handle_id,\n"
        "  m.date";
    if (!within.isAllTime())
        sql += ",\n  " + within.condition("m.date", kWithinParameter) + " AS in_period";
    sql +=
        "\nFROM message m\n"
        "JOIN chat_message_join cmj ON cmj.message_id = m.ROWID\n"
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
    // The type is asked before any value is read, since a converting read can leave the reported
    // type undefined. NULL and text fall to the default and equal nothing.
    switch (sqlite3_column_type(s, column)) {
        case SQLITE_INTEGER:
            return static_cast<double>(sqlite3_column_int64(s, column)) == n;
        case SQLITE_FLOAT:
            return sqlite3_column_double(s, column) == n;
        default:
            return false;
    }
}

// The text pointer is fetched before the byte count, the order SQLite asks for. The view dies with
// the next step, reset or conversion of that column, so callers copy what they keep. NULL gives an
// empty view.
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
    // An index into the pass's names_. Two labels with the same display name hold different
    // indexes, so members are merged by the string, not by this number.
    uint32_t name;
    int64_t messages = 0;
    std::vector<std::pair<double, int64_t>> givenByType;  // the raw type, as grouped
};

// Interns sender labels by raw bytes and appends one display name per new label. A Label reference
// or pointer taken from here is good only until the next new label, which may make labels_ grow.
class Labels {
  public:
    explicit Labels(const DisplayNames& names) : memo_(names) {}

    // `text`: the label as the statements' column reads it, ill-formed UTF-8 replaced.
    uint32_t of(std::string_view raw, std::string_view text, std::vector<std::string>& names) {
        if (const auto found = index_.find(raw); found != index_.end())
            return found->second;
        const std::string display = memo_.displayName(raw == "Me" ? std::string_view("Me") : text);
        const auto name = static_cast<uint32_t>(names.size());
        names.push_back(display);
        const auto label = static_cast<uint32_t>(labels_.size());
        labels_.push_back({std::string(raw), name, 0, {}});
        index_.emplace(std::string(raw), label);
        return label;
    }
    Label& operator[](uint32_t label) { return labels_[label]; }
    // std::string compares chars as unsigned bytes, which matches SQLite's default binary order.
    // Take the pointers only after the last label has been added.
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

// The label of a row's handle. Looked up through the row's own message, so it
// is what the join would give whatever the column holds; a chat has a few
// handles, so an integer handle id is looked up once. A message the join
// would repeat fails the read, which then leaves the windows to the statements.
class Handles {
  public:
    explicit Handles(const Connection& connection)
        : lookup_(Statement::prepare(connection, kHandleOfMessage, ErrorCode::sharedScanPrepare)) {}

    // Tries the previous row's handle first, then the map, then the query. A handle id that is no
    // integer, NULL included, has no key here and is queried for each such row.
    uint32_t of(sqlite3_stmt* row, Labels& labels, std::vector<std::string>& names) {
        if (sqlite3_column_type(row, kHandleId) != SQLITE_INTEGER)
            return lookUp(row, labels, names);
        const int64_t handle = sqlite3_column_int64(row, kHandleId);
        // lastLabel_ is tested too because lastHandle_ starts at 0, and a first row with handle id
        // 0 would otherwise match with no label set.
        if (handle == lastHandle_ && lastLabel_)
            return *lastLabel_;
        const auto found = byHandle_.find(handle);
        // The right side of the assignment runs first, so a lookUp() that throws leaves no
        // half-made entry in byHandle_.
        const uint32_t label = found != byHandle_.end()
                                   ? found->second
                                   : byHandle_[handle] = lookUp(row, labels, names);
        lastHandle_ = handle;
        lastLabel_ = label;
        return label;
    }

  private:
    uint32_t lookUp(sqlite3_stmt* row, Labels& labels, std::vector<std::string>& names) {
        sqlite3_stmt* s = lookup_.get();
        // A statement that has been stepped refuses new bindings until it is reset.
        sqlite3_reset(s);
        if (sqlite3_bind_value(s, 1, sqlite3_column_value(row, kRowId)) != SQLITE_OK)
            throw DomainError(ErrorCode::sharedScanPrepare, ErrorKind::other,
                              "cannot look up a message's handle");
        if (!lookup_.step())
            throw DomainError(ErrorCode::sharedScanPrepare, ErrorKind::other,
                              "a message's handle went missing");
        // Both strings are copied out before the second step below, which invalidates the columns
        // they were read from.
        const std::string raw(rawText(s, 0));
        std::string scratch;
        const std::string text(lookup_.columnTextView(0, scratch).value_or("Unknown"));
        if (lookup_.step())
            throw DomainError(ErrorCode::sharedScanPrepare, ErrorKind::other,
                              "a message joins several handles");
        return labels.of(raw, text, names);
    }

    Statement lookup_;
    std::unordered_map<int64_t, uint32_t> byHandle_;
    int64_t lastHandle_ = 0;
    std::optional<uint32_t> lastLabel_;
};

// A linear search is enough because the statement admits only types from 2000 to 2005. The raw
// value is the key, so 2000 and 2000.5 are counted apart here and join under one kind only at the
// end of read().
void addGiven(Label& label, double type) {
    for (auto& [t, count] : label.givenByType) {
        if (t == type) {
            ++count;
            return;
        }
    }
    label.givenByType.emplace_back(type, 1);
}

// Guids are ASCII; only other text needs the UTF-8 check.
bool isAscii(std::string_view text) {
    // Or-ing the bytes together keeps the top bit if a single one has it: C3 A9 ends at EB, which
    // is not below 0x80. Empty text counts as ASCII.
    unsigned char any = 0;
    for (const char c : text) any |= static_cast<unsigned char>(c);
    return any < 0x80;
}

int64_t dateOrder(const ChatRowPass::Row& row) {
    return row.date;
}

}  // namespace

// Labels are collected while stepping and become names and counts only after the last row, since
// the group order is not known earlier. The connection and the handle lookup are local, while the
// returned pass owns its text and names.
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
    Handles handles(connection);
    std::optional<uint32_t> me;
    std::string scratch;
    sqlite3_stmt* s = statement.get();
    // Copies one row's guid into the pass. The column must not be NULL, because the checked text
    // is dereferenced without a test; both callers have ruled NULL out.
    auto keep = [&](std::vector<Row>& rows, int textColumn, uint32_t name, uint8_t kind,
                    uint8_t flags) {
        std::string_view text = rawText(s, textColumn);
        if (!isAscii(text))
            text = *statement.columnTextView(textColumn, scratch);
        // Other date types are still stored, converted to an integer, but without this flag
        // newest() refuses a window that would have to order them.
        if (sqlite3_column_type(s, kDate) == SQLITE_INTEGER)
            flags |= integerDate;
        rows.push_back({sqlite3_column_int64(s, kDate), pass.keepText(text).data(),
                        static_cast<uint32_t>(text.size()), name, kind, flags});
    };
    // The "Me" label is made at the first row that needs it and then reused, so a chat without own
    // rows has none.
    auto member = [&](bool fromMe) {
        if (!fromMe)
            return handles.of(s, labels, pass.names_);
        if (!me)
            me = labels.of("Me", "Me", pass.names_);
        return *me;
    };
    while (statement.step()) {
        // allTime must be tested first, because the in_period column is not selected then. A NULL
        // in_period reads as 0, outside the period.
        const bool inPeriod = allTime || sqlite3_column_int(s, kInPeriod) != 0;
        // A NULL associated guid marks an ordinary message. It is counted only within the period
        // but kept as a possible target regardless, and one without a guid is counted though
        // nothing can point to it.
        if (sqlite3_column_type(s, kAssociatedGuid) == SQLITE_NULL) {
            const uint32_t sender = member(sqlEquals(s, kFromMe, 1));
            if (inPeriod)
                ++labels[sender].messages;
            if (sqlite3_column_type(s, kGuid) != SQLITE_NULL)
                keep(pass.senderRows_, kGuid, labels[sender].name, 0, 0);
            continue;
        }
        if (!inPeriod)
            continue;
        // Read before the conversions below, for the same reason as in sqlEquals().
        const bool integerType = sqlite3_column_type(s, kType) == SQLITE_INTEGER;
        const double type = sqlite3_column_double(s, kType);
        const std::optional<ReactionKind> kind =
            reaction_kind::fromRawValue(sqlite3_column_int64(s, kType));
        // The given counts compare is_from_me exactly, while the reactor below uses the value cut
        // to an integer. For 1.5 the first test says a handle and the second says "Me", so the two
        // labels can differ.
        if (kind)
            addGiven(labels[member(sqlEquals(s, kFromMe, 1))], type);
        const uint32_t reactor = member(sqlite3_column_int64(s, kFromMe) == 1);
        uint8_t flags = 0;
        if (type == reaction_kind::rawValue(ReactionKind::laughed))
            flags |= laugh;
        // Marks whole-number types for aggregates(). A type of 2002.5 lacks this flag, yet its
        // kind comes from the truncated 2002, so received() can still count it.
        if (integerType || type == std::floor(type))
            flags |= mixed;
        // Shifts the raw code to fit a byte and frees 0 for "no kind": 2000 becomes 1 and 2005
        // becomes 6. The readers add 1999 to get the kind back.
        const uint8_t code = kind ? static_cast<uint8_t>(reaction_kind::rawValue(*kind) - 1999) : 0;
        keep(pass.reactionRows_, kAssociatedGuid, labels[reactor].name, code, flags);
    }

    // The grouped statements return their groups in the order they group by.
    const std::vector<const Label*> ordered = labels.inGroupOrder();
    for (const Label* label : ordered) {
        // A member who only reacted gets no entry. The sum merges several handles that share one
        // display name.
        if (label->messages > 0)
            pass.messagesPerPerson_[pass.names_[label->name]] += label->messages;
    }
    // Sorts by raw type first and, within a type, keeps the label order, the order of groups made
    // by type and then by sender.
    std::map<double, std::vector<std::pair<const Label*, int64_t>>> givenByType;
    for (const Label* label : ordered) {
        for (const auto& [type, count] : label->givenByType)
            givenByType[type].emplace_back(label, count);
    }
    for (const auto& [type, givers] : givenByType) {
        // The dereference holds because addGiven() ran only for types whose truncated value has a
        // kind, and this cast truncates the same way. Here 2000 and 2000.5 fall together.
        const ReactionKind kind = *reaction_kind::fromRawValue(static_cast<long long>(type));
        for (const auto& [label, count] : givers)
            pass.reactionsGivenByKind_[kind][pass.names_[label->name]] += count;
    }
    return pass;
}

std::string_view ChatRowPass::textOf(const Row& row) const {
    return std::string_view(row.text, row.textLength);
}

std::string_view ChatRowPass::keepText(std::string_view text) {
    constexpr size_t kBlockBytes = size_t{1} << 20;
    // A block is never appended to beyond its reserved capacity, so its buffer stays put and
    // earlier Row::text pointers remain valid. With 30 bytes left, a 40-byte guid opens a new
    // block. Growth of textBlocks_ moves only the string objects, as blocks of this size live on
    // the heap. Text longer than a block gets one of its own length.
    if (textBlocks_.empty() ||
        textBlocks_.back().capacity() - textBlocks_.back().size() < text.size()) {
        textBlocks_.emplace_back().reserve(std::max(kBlockBytes, text.size()));
    }
    std::string& block = textBlocks_.back();
    const size_t at = block.size();
    block.append(text);
    return std::string_view(block).substr(at, text.size());
}

// The rows with all of `flags`, newest first; equal dates, the one read
// later first, as a walk down the date index gives them.
std::optional<std::vector<uint32_t>> ChatRowPass::newest(const std::vector<Row>& rows,
                                                         int32_t limit, uint8_t flags) const {
    std::vector<uint32_t> picked;
    // Stays true while the picked dates never fall, which makes a plain reversal enough and spares
    // the sort.
    bool readInOrder = true;
    for (uint32_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        // With flags 0 each row passes. Rows that fail the mask are skipped before the date check,
        // so their odd dates do not spoil the window.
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
    // The limit is expected to be zero or more, as the cast would turn a negative one into a huge
    // count.
    const size_t wanted = static_cast<size_t>(limit);
    if (readInOrder) {
        // Reversing ascending rows gives the same order as `later`: newest date first and, among
        // equal dates, the higher index first.
        std::reverse(picked.begin(), picked.end());
    } else if (picked.size() > wanted) {
        // Sorts one row more than wanted, because the tie check below compares the last row inside
        // the window with the first one outside.
        std::partial_sort(picked.begin(), picked.begin() + static_cast<ptrdiff_t>(wanted) + 1,
                          picked.end(), later);
    } else {
        std::sort(picked.begin(), picked.end(), later);
    }
    if (picked.size() > wanted) {
        // For dates 9, 7, 7, 5 a limit of 2 cuts between the two 7s and gives no answer, while
        // limits 1 and 3 cut between different dates and do. A limit of 0 cannot split a tie.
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

std::optional<ChatRowPass::NewestSenders> ChatRowPass::newestSenders(int32_t limit) const {
    auto window = newest(senderRows_, limit, 0);
    if (!window)
        return std::nullopt;
    // Taken before the window is moved into `senders`, which leaves it empty.
    const size_t rows = window->size();
    NewestSenders senders{std::move(*window), GuidRankTable(rows), limit, false, {}};
    for (uint32_t rank = 0; rank < senders.order.size(); ++rank) {
        target_guid::forEachCandidate(textOf(senderRows_[senders.order[rank]]),
                                      [&](std::string_view candidate) {
                                          if (candidate.find('/') != std::string_view::npos)
                                              senders.slashes = true;
                                          // Ranks rise from the newest row, so keeping the first
                                          // entry gives a repeated guid the rank of its newest
                                          // message. Returning false goes on to the next
                                          // candidate, so that `slashes` has seen them all.
                                          senders.rankOf.insertIfAbsent(candidate, rank);
                                          return false;
                                      });
    }
    // Runs only after the table and `slashes` are complete, since rankOf() reads both. Entries
    // line up with reactionRows_ by index, so no reaction row may be skipped.
    senders.targetRank.reserve(reactionRows_.size());
    for (const Row& row : reactionRows_)
        senders.targetRank.push_back(rankOf(senders, textOf(row), limit));
    return senders;
}

// A smaller window is the index's first rows, unless a date tie straddles its limit.
bool ChatRowPass::answers(const NewestSenders& senders, int32_t limit) const {
    const auto& order = senders.order;
    const auto wanted = static_cast<size_t>(limit);
    // The index has no row beyond the requested limit. That is enough if the limit is not above
    // the index's own, or if the index came out short and so holds all sender rows. Built at 100
    // with 60 rows it answers 120; built at 100 with 100 rows it does not.
    if (wanted >= order.size())
        return limit <= senders.limit || order.size() < static_cast<size_t>(senders.limit);
    return wanted == 0 || senderRows_[order[wanted - 1]].date != senderRows_[order[wanted]].date;
}

// As findSender in the map at `limit`.
uint32_t ChatRowPass::rankOf(const NewestSenders& senders, std::string_view associatedGuid,
                             int32_t limit) const {
    // Takes the first candidate whose rank lies under the limit. One ranked at or past the limit
    // counts as missing, so the search moves on to the next form of the guid.
    uint32_t found = kNoTarget;
    target_guid::forEachCandidate(associatedGuid, [&](std::string_view candidate) {
        if (!senders.slashes && candidate.find('/') != std::string_view::npos)
            return false;
        const std::optional<uint32_t> rank = senders.rankOf.find(candidate);
        if (rank && *rank < static_cast<uint32_t>(limit))
            found = *rank;
        return found != kNoTarget;
    });
    return found;
}

// A target found at the index's limit is the one at any limit above its
// rank; below it, an earlier candidate may be missing and a later one found.
const std::string* ChatRowPass::senderOf(SendersAt at, uint32_t reactionRow) const {
    uint32_t rank = at.senders.targetRank[reactionRow];
    // With an index built at 120,000 and a limit of 50,000, a stored rank of 60,000 lies outside
    // the window and the guid is resolved again. A stored kNoTarget needs no second try, as a
    // smaller window holds no further candidates.
    if (rank != kNoTarget && rank >= static_cast<uint32_t>(at.limit))
        rank = rankOf(at.senders, textOf(reactionRows_[reactionRow]), at.limit);
    return rank == kNoTarget ? nullptr : &names_[senderRows_[at.senders.order[rank]].name];
}

namespace {

// The returned function keeps a reference to the map, so it must not outlive it. It ignores the
// row index and searches by guid, while the index-based lookups do the reverse.
auto fromMap(const SendersByGuid& senders) {
    return [&senders](uint32_t, std::string_view associatedGuid) {
        return target_guid::findSender(senders, associatedGuid);
    };
}

}  // namespace

std::optional<CountsByKind> ChatRowPass::reactionsReceivedByKind(const SendersByGuid& senders,
                                                                 int32_t limit) const {
    return received(fromMap(senders), limit);
}

std::optional<CountsByKind> ChatRowPass::reactionsReceivedByKind(SendersAt senders,
                                                                 int32_t limit) const {
    return received([&](uint32_t row, std::string_view) { return senderOf(senders, row); }, limit);
}

std::optional<std::vector<PremiumStatsRepository::DirectedEdge>> ChatRowPass::laughEdges(
    const SendersByGuid& senders, int32_t limit) const {
    return laughs(fromMap(senders), limit);
}

std::optional<std::vector<PremiumStatsRepository::DirectedEdge>> ChatRowPass::laughEdges(
    SendersAt senders, int32_t limit) const {
    return laughs([&](uint32_t row, std::string_view) { return senderOf(senders, row); }, limit);
}

std::optional<PremiumStatsRepository::ReactionAggregates> ChatRowPass::reactionAggregates(
    const SendersByGuid& senders, int32_t limit) const {
    return aggregates(fromMap(senders), limit);
}

std::optional<PremiumStatsRepository::ReactionAggregates> ChatRowPass::reactionAggregates(
    SendersAt senders, int32_t limit) const {
    return aggregates([&](uint32_t row, std::string_view) { return senderOf(senders, row); },
                      limit);
}

template <typename Sender>
std::optional<CountsByKind> ChatRowPass::received(const Sender& senderOf, int32_t limit) const {
    // The window is cut before rows without a kind or a found target are dropped, so these use up
    // places: a limit of 3 with one such row yields at most two counts.
    const auto window = newest(reactionRows_, limit, 0);
    if (!window)
        return std::nullopt;
    CountsByKind received;
    for (uint32_t i : *window) {
        const Row& row = reactionRows_[i];
        if (row.kind == 0)
            continue;
        if (const std::string* target = senderOf(i, textOf(row)))
            received[static_cast<ReactionKind>(row.kind + 1999)][*target] += 1;
    }
    return received;
}

template <typename Sender>
std::optional<std::vector<PremiumStatsRepository::DirectedEdge>> ChatRowPass::laughs(
    const Sender& senderOf, int32_t limit) const {
    // The limit counts laughs alone, because newest() applies the flag before cutting. Other
    // tapbacks take no places.
    const auto window = newest(reactionRows_, limit, laugh);
    if (!window)
        return std::nullopt;
    // Keyed by the one who laughed, then by the one laughed at. Laughs at one's own message are
    // kept, and laughs without a found target are left out.
    std::unordered_map<std::string, CountsByName> links;
    for (uint32_t i : *window) {
        const Row& row = reactionRows_[i];
        if (const std::string* target = senderOf(i, textOf(row)))
            links[names_[row.name]][*target] += 1;
    }
    return PremiumStatsRepository::edgeList(links, 1);
}

template <typename Sender>
std::optional<PremiumStatsRepository::ReactionAggregates> ChatRowPass::aggregates(
    const Sender& senderOf, int32_t limit) const {
    const auto window = newest(reactionRows_, limit, mixed);
    if (!window)
        return std::nullopt;
    PremiumStatsRepository::ReactionAggregates aggregates;
    for (uint32_t i : *window) {
        const Row& row = reactionRows_[i];
        if (row.kind == 0)
            continue;
        const std::string* target = senderOf(i, textOf(row));
        // Skipping before any sum is touched keeps the sums in step: givenByPerson,
        // receivedByPerson and givenByPersonAndKind each add up to `total`.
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
