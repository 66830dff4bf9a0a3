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

namespace vibeloom::PersonalityStatsRepository {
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

struct ChatKinds {
    std::unordered_set<int64_t> direct;
    std::unordered_set<int64_t> group;
};

// nullopt when a chat id is no integer.
std::optional<ChatKinds> readChatKinds(const Connection& connection) {
    Statement statement =
        Statement::prepare(connection, kChatMemberCountsSql, ErrorCode::unreported);
    ChatKinds kinds;
    while (statement.step()) {
        const int type = sqlite3_column_type(statement.get(), 0);
        if (type == SQLITE_NULL)
            continue;
        if (type != SQLITE_INTEGER)
            return std::nullopt;
        const int64_t members = statement.columnInt64(1);
        (members == 1 ? kinds.direct : kinds.group).insert(statement.columnInt64(0));
    }
    return kinds;
}

// One handle's messages as the grouped statement sums them.
struct HandleGroup {
    std::optional<std::string> id;  // as stored; nullopt for NULL
    int64_t total = 0;
    int64_t direct = 0;
    std::optional<int64_t> first, last;
    std::unordered_set<int64_t> groupChats;
};

// The grouped statement's result from one unsorted pass: groups ranked by
// their totals, equal totals by their handle's bytes, the larger first, as
// SQLite returns them; nullopt where a value is of a kind this does not order.
std::optional<std::vector<ContactRow>> readStreamed(const Connection& connection) {
    const std::optional<ChatKinds> chats = readChatKinds(connection);
    if (!chats)
        return std::nullopt;
    Statement statement =
        Statement::prepare(connection,
                           MessageRowFilter(connection)
                               .statement(readingEffectiveText(connection, kContactMessagesSql)),
                           ErrorCode::unreported);
    sqlite3_stmt* s = statement.get();
    std::unordered_map<std::string, HandleGroup> groups;
    HandleGroup nullGroup;
    SeenMessageIds counted, countedDirect;
    while (statement.step()) {
        const int handleType = sqlite3_column_type(s, 1);
        const int dateType = sqlite3_column_type(s, 2);
        const int chatType = sqlite3_column_type(s, 3);
        if ((handleType != SQLITE_TEXT && handleType != SQLITE_NULL) ||
            (dateType != SQLITE_INTEGER && dateType != SQLITE_NULL) ||
            (chatType != SQLITE_INTEGER && chatType != SQLITE_NULL))
            return std::nullopt;
        HandleGroup* group = &nullGroup;
        if (handleType == SQLITE_TEXT) {
            const std::string_view id(reinterpret_cast<const char*>(sqlite3_column_text(s, 1)),
                                      static_cast<size_t>(sqlite3_column_bytes(s, 1)));
            auto found = groups.find(std::string(id));
            if (found == groups.end()) {
                found = groups.emplace(std::string(id), HandleGroup{}).first;
                found->second.id = std::string(id);
            }
            group = &found->second;
        }
        const int64_t message = statement.columnInt64(0);
        if (counted.insert(message))
            ++group->total;
        if (dateType == SQLITE_INTEGER) {
            const int64_t date = statement.columnInt64(2);
            group->first = std::min(group->first.value_or(date), date);
            group->last = std::max(group->last.value_or(date), date);
        }
        if (chatType == SQLITE_INTEGER) {
            const int64_t chat = statement.columnInt64(3);
            if (chats->direct.contains(chat) && countedDirect.insert(message))
                ++group->direct;
            if (chats->group.contains(chat))
                group->groupChats.insert(chat);
        }
    }
    std::vector<const HandleGroup*> ranked;
    for (const auto& [id, group] : groups) ranked.push_back(&group);
    if (nullGroup.total > 0)
        ranked.push_back(&nullGroup);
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
        rows.push_back(ContactRow{text::sanitizeUtf8(*group.id), static_cast<int>(group.total),
                                  static_cast<int>(group.direct),
                                  messageDateToInstant(group.first.value_or(0)).value_or(Instant{}),
                                  messageDateToInstant(group.last.value_or(0)).value_or(Instant{}),
                                  static_cast<int>(group.groupChats.size())});
    }
    return rows;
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

std::vector<ContactRow> contactRows(const MessagesSource& database) {
    const Connection connection = openDatabase(database);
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
        const std::vector<Merged> people = mergeByPerson(contactRows(database), names);
        const Instant cutoff =
            std::chrono::time_point_cast<Instant::duration>(std::chrono::system_clock::now()) -
            std::chrono::duration_cast<Instant::duration>(kPresentWindow);
        std::vector<ContactSummary> summaries;
        summaries.reserve(people.size());
        for (const Merged& person : people) summaries.push_back(summarize(person, cutoff));
        std::stable_sort(summaries.begin(), summaries.end(),
                         [](const ContactSummary& a, const ContactSummary& b) {
                             return a.messageCount > b.messageCount;
                         });
        return summaries;
    } catch (const std::exception&) {
        return {};  // the prompt then goes without its contacts part
    }
}

}  // namespace vibeloom::PersonalityStatsRepository
