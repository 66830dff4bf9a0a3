/*
 * Turns a message history into one summary per named contact, busiest first. contactRows first
 * tries readStreamed, which feeds messages row by row to a ContactTally and ranks its groups at
 * the end; where a column holds a type the tally does not handle, readGrouped lets SQL do the
 * grouping instead, over the same connection. contactSummariesOf then merges the handles that
 * share a display name, labels the dates by quarter and sorts again. Exceptions in reading or
 * merging leave contactSummaries with an empty list.
 */
#include "life_analysis/contact_summaries.h"

#include <sqlite3.h>
#include <algorithm>
#include <string>

#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "life_analysis/life_analysis_dates.h"
#include "life_analysis/seen_message_ids.h"
#include "store/attributed_body.h"
#include "store/message_row_filter.h"
#include "store/personality_database.h"
#include "text/unicode_text.h"

namespace vibeloom::inline life_analysis {
namespace {

constexpr std::chrono::seconds kPresentWindow{7'776'000};  // 90 days

struct Merged {
    int total = 0;
    int dm = 0;
    Instant first;
    Instant last;
    std::string displayName;
    int sharedGroupChats = 0;
};

// The cut is made per handle and before names are looked up, so handles without a contact name use
// up places too.
constexpr size_t kBusiestHandles = 300;

std::vector<ContactRow> readGrouped(const Connection& connection) {
    Statement statement =
        Statement::prepare(connection,
                           MessageRowFilter(connection)
                               .statement(readingEffectiveText(connection, kContactSummariesSql)),
                           ErrorCode::unreported);
    std::vector<ContactRow> rows;
    while (statement.step()) {
        std::optional<std::string> handle = statement.columnOptionalText(0);
        const std::optional<Instant> first = columnMessageDate(statement, 3);
        const std::optional<Instant> last = columnMessageDate(statement, 4);
        if (!handle || !first || !last)
            continue;
        rows.push_back(ContactRow{std::move(*handle), statement.columnInt(1),
                                  statement.columnInt(2), *first, *last, statement.columnInt(5)});
    }
    return rows;
}

// nullopt when a chat id is no integer.
std::optional<ContactTally::ChatKinds> readChatKinds(const Connection& connection) {
    Statement statement =
        Statement::prepare(connection, kChatMemberCountsSql, ErrorCode::unreported);
    ContactTally::ChatKinds kinds;
    while (statement.step()) {
        const int type = sqlite3_column_type(statement.get(), 0);
        if (type == SQLITE_NULL)
            continue;
        // SQLite columns can hold any type, and the tally keys chats by integer; a single id of
        // another type gives up the whole streamed pass.
        if (type != SQLITE_INTEGER)
            return std::nullopt;
        // Exactly one member makes a chat direct; any other count, 0 included, files it under
        // group.
        const int64_t members = statement.columnInt64(1);
        (members == 1 ? kinds.direct : kinds.group).insert(statement.columnInt64(0));
    }
    return kinds;
}

// The grouped statement's result from one unsorted pass; nullopt where a
// value is of a kind this does not order.
std::optional<std::vector<ContactRow>> readStreamed(const Connection& connection) {
    std::optional<ContactTally> tally = ContactTally::forHistory(connection);
    if (!tally)
        return std::nullopt;
    Statement statement =
        Statement::prepare(connection,
                           MessageRowFilter(connection)
                               .statement(readingEffectiveText(connection, kContactMessagesSql)),
                           ErrorCode::unreported);
    while (statement.step()) {
        // A partly filled tally is thrown away, so the caller starts over with the grouped
        // statement rather than mixing the two.
        if (!tally->add(statement.get(), {0, 1, 2, 3}))
            return std::nullopt;
    }
    return tally->rows();
}

// One entry per person (every handle a contact name covers), in the order
// people first appear, as the chat statistics key their members.
std::vector<Merged> mergeByPerson(const std::vector<ContactRow>& rows, const DisplayNames& names) {
    std::vector<Merged> people;
    std::unordered_map<std::string, size_t> indexByKey;
    for (const ContactRow& raw : rows) {
        std::string name = names.displayName(raw.handle);
        if (name.empty() || name == raw.handle)
            continue;
        // people.size() is the slot the push_back below fills, so the index is right only while
        // each new key is followed by one push.
        const auto [entry, isNew] = indexByKey.try_emplace(name, people.size());
        if (isNew) {
            people.push_back(
                Merged{raw.total, raw.dm, raw.first, raw.last, std::move(name), raw.groupChats});
            continue;
        }
        Merged& person = people[entry->second];
        person.total += raw.total;
        person.dm += raw.dm;
        person.first = std::min(person.first, raw.first);
        person.last = std::max(person.last, raw.last);
        // Counts alone cannot show which groups two handles have in common, so the larger is kept:
        // 3 and 5 give 5, where a sum of 8 could count a group twice.
        person.sharedGroupChats = std::max(person.sharedGroupChats, raw.groupChats);
    }
    return people;
}

ContactSummary summarize(const Merged& person, Instant cutoff) {
    return ContactSummary{person.displayName,
                          person.total,
                          person.dm,
                          quarterLabel(person.first),
                          person.last < cutoff ? quarterLabel(person.last) : std::string("present"),
                          person.sharedGroupChats};
}

}  // namespace

std::optional<ContactTally> ContactTally::forHistory(const Connection& connection) {
    std::optional<ChatKinds> chats = readChatKinds(connection);
    if (!chats)
        return std::nullopt;
    return ContactTally(std::move(*chats));
}

// Types are checked before anything is stored, so a false return leaves the tally unchanged. NULLs
// are accepted: a NULL handle goes to nullGroup_, a NULL date leaves the range alone, and a NULL
// chat adds nothing to the direct and group figures.
bool ContactTally::add(sqlite3_stmt* s, Columns at) {
    const int handleType = sqlite3_column_type(s, at.handle);
    const int dateType = sqlite3_column_type(s, at.date);
    const int chatType = sqlite3_column_type(s, at.chat);
    if ((handleType != SQLITE_TEXT && handleType != SQLITE_NULL) ||
        (dateType != SQLITE_INTEGER && dateType != SQLITE_NULL) ||
        (chatType != SQLITE_INTEGER && chatType != SQLITE_NULL))
        return false;
    HandleGroup* group = &nullGroup_;
    // Points at this handle row's slot in byHandleRow_, which is null until its group has been
    // found once; stays null itself when there is no integer row id.
    HandleGroup** known = nullptr;
    if (at.handleRow >= 0 && sqlite3_column_type(s, at.handleRow) == SQLITE_INTEGER) {
        const int64_t row = sqlite3_column_int64(s, at.handleRow);
        // Neighbouring rows with the same handle row reuse the last slot without a lookup. The
        // slot is held by address, so byHandleRow_ must keep its elements in place as it grows.
        if (!lastHandleRow_ || lastHandleRow_->first != row)
            lastHandleRow_.emplace(row, &byHandleRow_[row]);
        known = lastHandleRow_->second;
    }
    if (known && *known) {
        group = *known;
    } else if (handleType == SQLITE_TEXT) {
        const std::string_view id(reinterpret_cast<const char*>(sqlite3_column_text(s, at.handle)),
                                  static_cast<size_t>(sqlite3_column_bytes(s, at.handle)));
        auto found = groups_.find(id);
        if (found == groups_.end()) {
            found = groups_.emplace(std::string(id), HandleGroup{}).first;
            // Only groups keyed by text get an id; rows() tells nullGroup_ apart by its lack of
            // one.
            found->second.id = std::string(id);
        }
        group = &found->second;
    }
    if (known)
        *known = group;
    const int64_t message = sqlite3_column_int64(s, at.message);
    // A message is counted once however many rows repeat it: message 7 listed in chats 1 and 2
    // adds 1 to the total, while both chats are still looked at below.
    if (counted_.insert(message))
        ++group->total;
    if (dateType == SQLITE_INTEGER) {
        const int64_t date = sqlite3_column_int64(s, at.date);
        group->first = std::min(group->first.value_or(date), date);
        group->last = std::max(group->last.value_or(date), date);
    }
    if (chatType == SQLITE_INTEGER) {
        const int64_t chat = sqlite3_column_int64(s, at.chat);
        if (!lastChat_ || lastChat_->chat != chat)
            lastChat_ = ChatKind{chat, chats_.direct.contains(chat), chats_.group.contains(chat)};
        // Needs a set of its own: counted_ already holds the message from the step above, and its
        // direct chat may come in a later row than a group chat.
        if (lastChat_->direct && countedDirect_.insert(message))
            ++group->direct;
        if (lastChat_->group)
            group->groupChats.insert(chat);
    }
    return true;
}

// Groups ranked by their totals, equal totals by their handle's bytes, the
// larger first, as SQLite returns them.
std::vector<ContactRow> ContactTally::rows() const {
    std::vector<const HandleGroup*> ranked;
    for (const auto& [id, group] : groups_) ranked.push_back(&group);
    // Messages without a handle compete for a place and are dropped after the cut, so 300 ranked
    // groups can give 299 rows.
    if (nullGroup_.total > 0)
        ranked.push_back(&nullGroup_);
    const auto before = [](const HandleGroup* a, const HandleGroup* b) {
        if (a->total != b->total)
            return a->total > b->total;
        return a->id > b->id;  // NULL sorts below every text
    };
    const size_t kept = std::min(ranked.size(), kBusiestHandles);
    std::partial_sort(ranked.begin(), ranked.begin() + static_cast<ptrdiff_t>(kept), ranked.end(),
                      before);
    std::vector<ContactRow> rows;
    for (size_t i = 0; i < kept; ++i) {
        const HandleGroup& group = *ranked[i];
        if (!group.id)
            continue;
        // The handle is sanitized only here, after grouping and ranking on its raw bytes. Without
        // any date, 0 is converted, and Instant{} stands in if that yields nothing.
        rows.push_back(ContactRow{text::sanitizeUtf8(*group.id), static_cast<int>(group.total),
                                  static_cast<int>(group.direct),
                                  messageDateToInstant(group.first.value_or(0)).value_or(Instant{}),
                                  messageDateToInstant(group.last.value_or(0)).value_or(Instant{}),
                                  static_cast<int>(group.groupChats.size())});
    }
    return rows;
}

std::vector<ContactRow> contactRows(const MessagesSource& database) {
    const Connection connection = openDatabase(database);
    // An empty list is a result too; only nullopt leads to the grouped statement.
    if (std::optional<std::vector<ContactRow>> rows = readStreamed(connection))
        return std::move(*rows);
    return readGrouped(connection);
}

std::vector<ContactRow> groupedContactRows(const MessagesSource& database) {
    return readGrouped(openDatabase(database));
}

std::vector<ContactSummary> contactSummaries(const DisplayNames& names,
                                             const MessagesSource& database) {
    try {
        return contactSummariesOf(contactRows(database), names);
    } catch (const std::exception&) {
        return {};  // the prompt then goes without its contacts part
    }
}

std::vector<ContactSummary> contactSummariesOf(const std::vector<ContactRow>& rows,
                                               const DisplayNames& names) {
    try {
        const std::vector<Merged> people = mergeByPerson(rows, names);
        const Instant cutoff =
            std::chrono::time_point_cast<Instant::duration>(std::chrono::system_clock::now()) -
            std::chrono::duration_cast<Instant::duration>(kPresentWindow);
        std::vector<ContactSummary> summaries;
        summaries.reserve(people.size());
        for (const Merged& person : people) summaries.push_back(summarize(person, cutoff));
        // Merging can change the ranking: handles with 50, 40 and 30 messages, the last two one
        // person's, become 70 and 50. Equal totals keep the order in which people first appeared.
        std::stable_sort(summaries.begin(), summaries.end(),
                         [](const ContactSummary& a, const ContactSummary& b) {
                             return a.messageCount > b.messageCount;
                         });
        return summaries;
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace vibeloom::inline life_analysis
