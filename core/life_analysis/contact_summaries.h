#pragma once
// The people the user exchanges messages with: how much, how directly, since
// when and until when.
#include <sqlite3.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "contacts/display_names.h"
#include "life_analysis/life_analysis_types.h"
#include "life_analysis/seen_message_ids.h"
#include "sqlite/sqlite_handles.h"
#include "store/message_date.h"
#include "store/messages_source.h"

namespace vibeloom::inline life_analysis {

inline constexpr const char* kContactSummariesSql = R"sql(WITH dm_chats AS (
    SELECT chat_id FROM chat_handle_join
    GROUP BY chat_id HAVING COUNT(*) = 1
),
group_chats AS (
    SELECT chat_id FROM chat_handle_join
    GROUP BY chat_id HAVING COUNT(*) > 1
)
SELECT h.id,
       COUNT(DISTINCT m.ROWID) AS total_msgs,
       COUNT(DISTINCT CASE
           WHEN cmj.chat_id IN (SELECT chat_id FROM dm_chats)
           THEN m.ROWID END) AS dm_msgs,
       MIN(m.date) AS first_date,
       MAX(m.date) AS last_date,
       COUNT(DISTINCT CASE
           WHEN cmj.chat_id IN (SELECT chat_id FROM group_chats)
           THEN cmj.chat_id END) AS shared_group_chats
FROM handle h
JOIN message m ON m.handle_id = h.ROWID
JOIN chat_message_join cmj ON cmj.message_id = m.ROWID
WHERE m.associated_message_guid IS NULL
  AND m.text IS NOT NULL AND m.text != ''
  AND )sql" VIBELOOM_MESSAGE_DATE_CONDITION("m.date") R"sql(
GROUP BY h.id
ORDER BY total_msgs DESC
LIMIT 300;)sql";

// What the summaries are gathered from instead, in one pass over the history
// without sorting it: each handle's ordinary texted messages with their
// chats, and each chat's member count (one member: a direct chat; more: a
// group). kContactSummariesSql itself runs only where a value it compares is
// of a kind this pass does not order (a date or chat id that is no integer,
// a handle that is no text).
inline constexpr const char* kContactMessagesSql = R"sql(SELECT m.ROWID, h.id, m.date, cmj.chat_id
FROM handle h
JOIN message m ON m.handle_id = h.ROWID
JOIN chat_message_join cmj ON cmj.message_id = m.ROWID
WHERE m.associated_message_guid IS NULL
  AND COALESCE(m.text, '') != ''
  AND )sql" VIBELOOM_MESSAGE_DATE_CONDITION("m.date") R"sql(;)sql";

inline constexpr const char* kChatMemberCountsSql =
    "SELECT chat_id, COUNT(*) FROM chat_handle_join GROUP BY chat_id;";

// One row of kContactSummariesSql.
struct ContactRow {
    std::string handle;
    int total = 0;
    int dm = 0;
    Instant first;
    Instant last;
    int groupChats = 0;
};

// The rows of kContactSummariesSql, in its order: from the one pass, or from
// the statement where the pass cannot order a value. Throws DomainError.
std::vector<ContactRow> contactRows(const MessagesSource& database);
// The same rows, always from the statement.
std::vector<ContactRow> groupedContactRows(const MessagesSource& database);

// The grouped statement's sums, gathered from rows of kContactMessagesSql's
// kind (ordinary texted messages with a handle, each with one of its
// chats) in any order.
class ContactTally {
  public:
    struct ChatKinds {
        std::unordered_set<int64_t> direct;
        std::unordered_set<int64_t> group;
    };
    // Where a row's message id, handle id, date and chat id are, and the
    // handle's row id where the row has it.
    struct Columns {
        int message, handle, date, chat;
        int handleRow = -1;
    };

    // With the history's chat kinds; nullopt when a chat id is no integer.
    static std::optional<ContactTally> forHistory(const Connection& connection);

    // False when a value is of a kind the sums cannot order: the grouped
    // statement must then run instead.
    bool add(sqlite3_stmt* row, Columns at);
    // The rows of kContactSummariesSql, in its order.
    std::vector<ContactRow> rows() const;

  private:
    // One handle's messages as the grouped statement sums them.
    struct HandleGroup {
        std::optional<std::string> id;  // as stored; nullopt for NULL
        int64_t total = 0;
        int64_t direct = 0;
        std::optional<int64_t> first, last;
        std::unordered_set<int64_t> groupChats;
    };
    struct TransparentHash : std::hash<std::string_view> {
        using is_transparent = void;
    };

    explicit ContactTally(ChatKinds chats) : chats_(std::move(chats)) {}

    ChatKinds chats_;
    std::unordered_map<std::string, HandleGroup, TransparentHash, std::equal_to<>> groups_;
    HandleGroup nullGroup_;
    std::unordered_map<int64_t, HandleGroup*> byHandleRow_;  // spares hashing the id
    SeenMessageIds counted_, countedDirect_;
    // Rows come in runs of one handle and one chat: their last answers.
    // (The map's values stay where they are as it grows.)
    std::optional<std::pair<int64_t, HandleGroup**>> lastHandleRow_;
    struct ChatKind {
        int64_t chat;
        bool direct, group;
    };
    std::optional<ChatKind> lastChat_;
};

// The 300 busiest handles that have contact names, merged into one summary
// per person when the name has two words or more (single names may belong to
// different people and stay apart), most messages first. lastSeen is
// "present" within the last 90 days. Never fails: any failure gives an empty
// list.
std::vector<ContactSummary> contactSummaries(const DisplayNames& names,
                                             const MessagesSource& database = {});
// The same from rows already read.
std::vector<ContactSummary> contactSummariesOf(const std::vector<ContactRow>& rows,
                                               const DisplayNames& names);

}  // namespace vibeloom::inline life_analysis
