/*
 * Builds the personality profiles of a chat's members from its recent messages. The texts are read
 * and grouped by sender, then each group is cleaned, checked against the minimum and scored, and
 * the entries are sorted. Only then is a descriptor obtained for each entry, one after the other,
 * and combined with the scores into a profile. The sender key "me", produced by the SQL, marks the
 * user through all these steps.
 */
#include "personality/personality_stats_repository.h"

#include "store/attributed_body.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_map>

#include "contacts/contact_name_cache.h"
#include "demo/demo_data.h"
#include "personality/demo_profiles.h"
#include "personality/personality_descriptor.h"
#include "store/message_text_limit.h"
#include "text/blank_text.h"
#include "text/uuid.h"

namespace vibeloom::PersonalityStatsRepository {
namespace {

// The user's key is not a handle, so it is answered here and never reaches the contact cache. The
// key "unknown" does go there like any handle.
std::string displayNameFor(const std::string& sender) {
    if (sender == kUserSender)
        return std::string(kUserProfileName);
    return ContactNameCache::shared().displayName(sender);
}

// The user first, then more messages first; equal members keep their order.
void sortEntries(std::vector<PersonEntry>& entries) {
    std::stable_sort(entries.begin(), entries.end(),
                     [](const PersonEntry& a, const PersonEntry& b) {
                         if (a.isUser != b.isUser)
                             return a.isUser;
                         return a.count > b.count;
                     });
}

// messageCount is the number of cleaned messages, not of the rows read.
PersonalityProfile makeProfile(const PersonEntry& entry, std::string descriptor) {
    PersonalityProfile profile;
    profile.id = text::makeUuid();
    profile.name = entry.name;
    profile.messageCount = entry.count;
    profile.warmth = entry.traits.warmth;
    profile.expressiveness = entry.traits.expressiveness;
    profile.verbosity = entry.traits.verbosity;
    profile.curiosity = entry.traits.curiosity;
    profile.enthusiasm = entry.traits.enthusiasm;
    profile.lexicalRichness = entry.traits.lexical;
    profile.descriptor = std::move(descriptor);
    return profile;
}

}  // namespace

std::vector<SenderMessages> messagesBySender(int64_t chatId, int32_t limit,
                                             const MessagesSource& database) {
    // SQLite takes a negative LIMIT as no limit at all, which would read the whole chat.
    if (limit < 0)
        throw std::invalid_argument("The message limit must not be negative");
    Connection connection = openDatabase(database);
    Statement statement =
        Statement::prepare(connection, readingEffectiveText(connection, kMessagesBySenderSql),
                           ErrorCode::messagesBySenderPrepare);
    statement.bindInt64(1, chatId);
    statement.bindInt(2, limit);

    // The vector keeps the order in which senders first appear; the map only finds a sender's
    // place in it. It stores indices because growth of the vector would invalidate pointers.
    std::vector<SenderMessages> bySender;
    std::unordered_map<std::string, size_t> indexOf;
    while (statement.step()) {
        std::optional<std::string> sender = statement.columnOptionalText(0);
        std::optional<std::string> text = statement.columnOptionalText(1);
        // Rows skipped here have already counted towards the LIMIT, so fewer texts than the limit
        // may come back even from a long chat.
        if (!sender || !text || text::isBlank(*text))
            continue;
        store::cutToMessageTextLimit(*text);
        // For senders A, B, A the indices are 0, 1, 0. The map copies the key, so the sender
        // string can still be moved into the new group below.
        auto [found, inserted] = indexOf.try_emplace(*sender, bySender.size());
        if (inserted)
            bySender.push_back(SenderMessages{std::move(*sender), {}});
        bySender[found->second].texts.push_back(std::move(*text));
    }
    return bySender;
}

std::vector<PersonEntry> personEntries(const std::vector<SenderMessages>& bySender,
                                       const personality::SentimentScorer& scorer) {
    std::vector<PersonEntry> entries;
    for (const auto& sender : bySender) {
        std::vector<std::string> cleaned = personality::cleanMessages(sender.texts);
        // The minimum applies after cleaning: six texts of which two are attachment placeholders
        // leave four, and the sender gets no entry.
        if (cleaned.size() < kMinimumMessagesPerPerson)
            continue;
        PersonEntry entry;
        entry.name = displayNameFor(sender.sender);
        entry.count = static_cast<int>(cleaned.size());
        // Scoring has to come before the move of cleaned on the next line.
        entry.traits = personality::scoreTraits(cleaned, scorer);
        entry.messages = std::move(cleaned);
        entry.isUser = sender.sender == kUserSender;
        entries.push_back(std::move(entry));
    }
    sortEntries(entries);
    return entries;
}

std::vector<PersonalityProfile> personalityProfiles(int64_t chatId, int32_t messageLimit,
                                                    const MessagesSource& database,
                                                    const DescriptorFunction& describe) {
    // Checked first, so the demo chat ignores the message limit, the database and describe.
    if (chatId == demo::kDemoChatId)
        return personality::demoPersonalityProfiles();
    // The connection is local to messagesBySender and is gone when it returns, so slow descriptor
    // requests don't hold the database open.
    const std::vector<PersonEntry> entries =
        personEntries(messagesBySender(chatId, messageLimit, database));

    std::vector<PersonalityProfile> profiles;
    profiles.reserve(entries.size());
    for (const auto& entry : entries) {
        // An exception from either call leaves the function, and the profiles finished so far are
        // dropped with it.
        std::string descriptor = describe ? describe(entry.messages)
                                          : AnthropicClient::personalityDescriptor(entry.messages);
        profiles.push_back(makeProfile(entry, std::move(descriptor)));
    }
    return profiles;
}

}  // namespace vibeloom::PersonalityStatsRepository
