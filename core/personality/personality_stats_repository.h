#pragma once
// Chat personality profiles: every member with at least five messages among
// a chat's most recent ones gets six trait scores and a descriptor written by
// the language model. The life-analysis queries share this namespace and its
// database access (personality_database.h).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "contacts/display_names.h"
#include "personality/personality_profile.h"
#include "personality/personality_traits.h"
#include "store/messages_source.h"
#include "store/messages_store.h"
#include "store/personality_database.h"

namespace vibeloom::inline personality {

inline constexpr size_t kMinimumMessagesPerPerson = 5;
// What the chat detail screen reads.
inline constexpr int32_t kChatMessageLimit = 3000;
inline constexpr std::string_view kUserSender = "me";
inline constexpr std::string_view kUserProfileName = "You";

inline constexpr const char* kMessagesBySenderSql =
    "SELECT\n"
    "    CASE WHEN m.is_from_me = 1 THEN 'me' ELSE COALESCE(h.id, 'unknown') END AS sender,\n"
    "    m.text\n"
    "FROM message m\n"
    "LEFT JOIN handle h ON m.handle_id = h.ROWID\n"
    "JOIN chat_message_join cmj ON cmj.message_id = m.ROWID\n"
    "WHERE cmj.chat_id = ?\n"
    "  AND m.text IS NOT NULL\n"
    "  AND m.text != ''\n"
    "  AND m.associated_message_guid IS NULL\n"
    "ORDER BY m.date DESC\n"
    "LIMIT ?;";

// One message of the whole history, as the life analysis reads it.
struct Row {
    int64_t rowId = 0;
    std::string text;  // untrimmed
    Instant date;
    bool isFromMe = false;
    std::string sender;  // the handle, empty when the message has none
    int64_t chatId = 0;
};

// One sender's texts, newest first, untrimmed.
struct SenderMessages {
    std::string sender;  // "me", a raw handle, or "unknown"
    std::vector<std::string> texts;
    std::vector<size_t> rows;  // each text's position among the query's rows
};

// A member who qualifies for a profile.
struct PersonEntry {
    std::string name;
    int count = 0;  // cleaned messages
    personality::PersonalityTraits traits;
    std::vector<std::string> messages;  // cleaned, newest first
    bool isUser = false;
};

// Writes the descriptor for one member's cleaned messages; throws on failure.
using DescriptorFunction = std::function<std::string(const std::vector<std::string>& messages)>;

// The chat's latest `limit` texts grouped by sender, senders in the order of
// their newest message. Blank texts are skipped. Throws DomainError 901/902,
// std::invalid_argument for a negative limit.
std::vector<SenderMessages> messagesBySender(int64_t chatId, int32_t limit,
                                             const MessagesSource& database = {});

// Members with at least five cleaned texts, scored, the user first and then
// by count (larger first), ties in sender order. The user is named "You",
// others by `names`; senders with one name are one member.
std::vector<PersonEntry> personEntries(
    const std::vector<SenderMessages>& bySender, const DisplayNames& names,
    const personality::SentimentScorer& scorer = personality::defaultSentimentScorer());

// Profiles for the chat, in the order of personEntries. One descriptor
// request at a time, after the database is closed; the first failure ends
// the call with that failure and no profiles. An empty `describe` uses
// AnthropicClient::personalityDescriptor. The demo chat (-1) answers
// personality::demoPersonalityProfiles() without the database or any request.
std::vector<PersonalityProfile> personalityProfiles(int64_t chatId, const DisplayNames& names,
                                                    int32_t messageLimit,
                                                    const MessagesSource& database = {},
                                                    const DescriptorFunction& describe = {});

}  // namespace vibeloom::inline personality

// The profiles' operations and their store access, under the one name
// callers know them by; the life analysis adds its own (life_analysis.h).
namespace vibeloom::PersonalityStatsRepository {
using personality::kChatMessageLimit;
using personality::messagesBySender;
using personality::personalityProfiles;
using personality::personEntries;
using personality::PersonEntry;
using personality::Row;
using store::openDatabase;
}  // namespace vibeloom::PersonalityStatsRepository
