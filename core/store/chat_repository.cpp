/*
 * Builds the chat list from the database in one pass over one connection. Chat rows are read and
 * merged by identifier first, then the participants of the surviving rows are fetched in a single
 * statement, and the two are joined by chat id into threads. Sorting comes last, because titles
 * depend on the participants and their display names.
 */
#include "store/chat_repository.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_set>

#include "store/messages_store.h"
#include "text/unicode_text.h"

namespace vibeloom::inline store::ChatRepository {
namespace {

struct ChatRow {
    int64_t id;
    std::string identifier;
    std::optional<std::string> displayName;
    int messageCount;
    int participantCount;
};

// Keeps the first occurrence of each handle and the order of the rest. The set is captured by
// reference, so copies of the predicate made by the algorithm still share it.
void removeRepeats(std::vector<std::string>& handles) {
    std::unordered_set<std::string> seen;
    seen.reserve(handles.size());
    auto end = std::remove_if(handles.begin(), handles.end(),
                              [&seen](const std::string& h) { return !seen.insert(h).second; });
    handles.erase(end, handles.end());
}

// One row survives per identifier, the one with the most messages; on a tie the earlier one stays.
// Counts are not summed: rows of 40 and 12 messages under one identifier give a single row of 40.
std::vector<ChatRow> readMergedChatRows(Statement& statement) {
    std::vector<ChatRow> rows;
    std::unordered_map<std::string, size_t> byIdentifier;
    while (statement.step()) {
        ChatRow row{statement.columnInt64(0), statement.columnText(1),
                    statement.columnOptionalText(2), statement.columnInt(3),
                    statement.columnInt(4)};
        // rows.size() is the index this row gets if it is pushed, so the map entry is right only
        // while the push follows directly.
        auto [it, inserted] = byIdentifier.try_emplace(row.identifier, rows.size());
        if (inserted) {
            rows.push_back(std::move(row));
        } else if (row.messageCount > rows[it->second].messageCount) {
            // The replacement takes over the earlier row's position, so the indexes in the map
            // stay valid.
            rows[it->second] = std::move(row);
        }
    }
    return rows;
}

}  // namespace

std::string participantsSql(size_t count) {
    std::string sql =
        "SELECT\n"
        "  chj.chat_id,\n"
        "  COALESCE(h.id, 'Unknown') AS handle_id\n"
        "FROM chat_handle_join chj\n"
        "JOIN handle h ON h.ROWID = chj.handle_id\n"
        "WHERE chj.chat_id IN (";
    // A count of 3 gives "IN (?,?,?)".
    for (size_t i = 0; i < count; ++i) {
        if (i)
            sql += ',';
        sql += '?';
    }
    sql += ")\nORDER BY chj.chat_id;";
    return sql;
}

std::unordered_map<int64_t, std::vector<std::string>> loadParticipants(
    const Connection& connection, const std::vector<int64_t>& chatIds) {
    std::unordered_map<int64_t, std::vector<std::string>> participants;
    // Returns before anything is prepared, so an empty chat list never runs a statement with an
    // empty IN list.
    if (chatIds.empty())
        return participants;
    Statement statement = Statement::prepare(connection, participantsSql(chatIds.size()),
                                             ErrorCode::participantsPrepare);
    // SQLite numbers its parameters from 1, the vector from 0.
    for (size_t i = 0; i < chatIds.size(); ++i)
        statement.bindInt64(static_cast<int>(i + 1), chatIds[i]);
    participants.reserve(chatIds.size());
    while (statement.step()) {
        std::optional<std::string> handle = statement.columnOptionalText(1);
        participants[statement.columnInt64(0)].push_back(handle ? std::move(*handle)
                                                                : std::string("Unknown"));
    }
    for (auto& entry : participants) removeRepeats(entry.second);
    return participants;
}

std::vector<ChatThread> loadChats(int32_t limit, const DisplayNames& names,
                                  const MessagesSource& database) {
    // SQLite reads a negative LIMIT as no limit at all, so such a value is refused before the
    // database is opened.
    if (limit < 0)
        throw std::invalid_argument("The chat limit must not be negative");
    Connection connection =
        openMessagesStore(ErrorCode::chatCatalogueOpen, "Unknown SQLite error", database);
    Statement statement = Statement::prepare(connection, kChatListSql, ErrorCode::chatListPrepare);
    // The limit applies to rows before merging, so the result can hold fewer chats than asked for.
    statement.bindInt(1, limit);
    std::vector<ChatRow> rows = readMergedChatRows(statement);

    std::vector<int64_t> ids;
    ids.reserve(rows.size());
    for (const auto& row : rows) ids.push_back(row.id);
    auto participants = loadParticipants(connection, ids);

    std::vector<ChatThread> chats;
    chats.reserve(rows.size());
    for (auto& row : rows) {
        // A chat without joined handles has no map entry and gets an empty list.
        auto found = participants.find(row.id);
        std::vector<std::string> handles =
            found == participants.end() ? std::vector<std::string>{} : std::move(found->second);
        chats.push_back(makeChatThread(row.id, std::move(row.identifier),
                                       std::move(row.displayName), row.messageCount,
                                       row.participantCount, std::move(handles), names));
    }

    // Titles look up names; compute each once for the sort.
    std::vector<std::pair<std::string, size_t>> keys;
    keys.reserve(chats.size());
    for (size_t i = 0; i < chats.size(); ++i) keys.emplace_back(chats[i].title(names), i);
    // Larger message counts come first and titles decide between equal counts. The sort is stable,
    // so chats equal in both keep their order from the query.
    std::stable_sort(keys.begin(), keys.end(), [&chats](const auto& a, const auto& b) {
        const ChatThread& ca = chats[a.second];
        const ChatThread& cb = chats[b.second];
        if (ca.messageCount != cb.messageCount)
            return ca.messageCount > cb.messageCount;
        return text::localizedCaseInsensitiveCompare(a.first, b.first) < 0;
    });
    std::vector<ChatThread> sorted;
    sorted.reserve(chats.size());
    // Moving waits until the sort is done, since the comparison reads chats by index. Each index
    // occurs once in keys, so no thread is moved twice.
    for (const auto& key : keys) sorted.push_back(std::move(chats[key.second]));
    return sorted;
}

}  // namespace vibeloom::inline store::ChatRepository
