#pragma once
// Short transcript windows around each of the user's lines, over every chat
// of the history: the raw material of the life analysis's time periods.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "contacts/display_names.h"
#include "life_analysis/contact_summaries.h"
#include "life_analysis/conversation_snippet_store.h"
#include "life_analysis/life_analysis_types.h"
#include "life_analysis/sample_candidate_filter.h"
#include "life_analysis/sent_messages.h"
#include "sqlite/sqlite_handles.h"
#include "store/message_date.h"
#include "store/messages_source.h"

namespace vibeloom::inline life_analysis {

inline constexpr const char* kConversationSnippetsSql =
    R"sql(SELECT m.ROWID, m.text, m.date, m.is_from_me,
       COALESCE(h.id, '') AS sender_handle,
       cmj.chat_id
FROM message m
LEFT JOIN handle h ON h.ROWID = m.handle_id
JOIN chat_message_join cmj ON cmj.message_id = m.ROWID
WHERE m.text IS NOT NULL AND m.text != ''
  AND m.associated_message_guid IS NULL
  AND )sql" VIBELOOM_MESSAGE_DATE_CONDITION("m.date") R"sql(
ORDER BY cmj.chat_id, m.date ASC;)sql";

// The same rows in the same order without sorting the history, where the
// chats' join rows carry their messages' dates: walked down the join's
// (chat, date, message) index. The text is read once per row and tested in
// C++. Used only while each chat's rows come in the order above (date, then
// message id, as SQLite orders the ties); at the first that does not, the
// statement above runs instead.
inline constexpr const char* kConversationSnippetsInIndexOrderSql =
    R"sql(SELECT m.ROWID, m.text, m.date, m.is_from_me,
       COALESCE(h.id, '') AS sender_handle,
       cmj.chat_id
FROM message m
LEFT JOIN handle h ON h.ROWID = m.handle_id
JOIN chat_message_join cmj ON cmj.message_id = m.ROWID
WHERE m.associated_message_guid IS NULL
ORDER BY cmj.chat_id, cmj.message_date, cmj.message_id;)sql";

// The same rows again, in the messages' own order: one read of the history
// from start to end rather than a jump to every message, with every chat in
// progress at once. Its rows serve while each chat's messages come in date
// order; where one does not, the statements above run instead. The rows
// with a handle, a text and a date in range are also kContactMessagesSql's;
// messages in no chat have one row, for the sent messages alone.
inline constexpr const char* kConversationSnippetsInMessageOrderSql =
    R"sql(SELECT m.ROWID, m.text, m.date, m.is_from_me,
       COALESCE(h.id, '') AS sender_handle,
       cmj.chat_id,
       h.ROWID AS handle_row,
       h.id,
       )sql" VIBELOOM_MESSAGE_DATE_CONDITION("m.date") R"sql( AS dated,
       cmj.message_id IS NOT NULL AS in_chat,
       m.is_from_me = 1 AS sent
FROM message m
LEFT JOIN chat_message_join cmj ON cmj.message_id = m.ROWID
LEFT JOIN handle h ON h.ROWID = m.handle_id
WHERE m.associated_message_guid IS NULL;)sql";

// For every line of the user's in every chat (the user's messages merged
// while within ten minutes of a line's first one), that line and up to two
// lines either side, rendered by transcriptLine; oldest first. A message
// linked to several chats counts only in the one with the smallest id.
// Built chat by chat as the rows arrive, holding a few lines at a time
// besides the snippets, each line once. Throws DomainError 901 (open) or 905
// (prepare).
ConversationSnippetStore conversationSnippetStore(const DisplayNames& names,
                                                  const MessagesSource& database = {});

// Only the snippets that may become a sample of their time period when the
// given contact names earn the bonus: timePeriodsOfStore gives the same
// periods from them as from all. Each snippet is judged as it is made,
// with its chat's kind foreseen from the chat's members; should a chat turn
// out otherwise, the history is read once more with the kinds it showed.
// Holds a few lines of every chat besides the snippets kept, whose number
// does not grow with the history.
ConversationSnippetStore sampleableSnippetStore(const MessagesSource& database,
                                                const DisplayNames& names,
                                                const std::vector<std::string>& contactNames);

// The chats of exactly one member besides the user, as the members list
// them: what a chat's kind is foreseen to be.
std::unordered_set<int64_t> foreseenDirectChats(const MessagesSource& database);

enum class MessageOrderEnd { done, outOfOrder, kindsDiffer };

// kSentMessagesSql's messages taken from the same read, as long as they come
// in its date order; `holds` turns false at the first that does not.
struct SentInMessageOrder {
    std::function<void(SentMessage&&)> take;
    bool holds = true;
    std::optional<int64_t> lastDate;

    void offer(const Statement& row);  // a row that statement selects
};

// Offers every snippet to `filter` as kConversationSnippetsInMessageOrderSql
// reads them, scored with `direct` as each chat's kind, and puts in `shown`
// the chats that turned out one-to-one; kindsDiffer when those are not
// `direct`. With `contacts`, also adds to it the contact rows, and sets
// contactsHold false where the tally cannot order a value; with `sent`, also
// the sent messages. Throws DomainError.
MessageOrderEnd offerInMessageOrder(const MessagesSource& database, const DisplayNames& names,
                                    const std::unordered_set<int64_t>& direct,
                                    life_analysis::SampleCandidateFilter& filter,
                                    std::unordered_set<int64_t>& shown,
                                    ContactTally* contacts = nullptr, bool* contactsHold = nullptr,
                                    SentInMessageOrder* sent = nullptr);

// The same snippets, each with a copy of its text.
std::vector<ConversationSnippet> conversationSnippets(const DisplayNames& names,
                                                      const MessagesSource& database = {});

}  // namespace vibeloom::inline life_analysis
