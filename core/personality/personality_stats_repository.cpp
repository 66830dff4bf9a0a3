/*
 * Reads a chat's latest texts, gathers them by person and turns each person with enough of them
 * into a scored profile with a written descriptor. messagesBySender groups the rows by raw sender,
 * personEntries merges senders sharing a display name, then cleans, scores and sorts, and
 * personalityProfiles requests one descriptor per entry. The row numbers recorded while reading
 * restore the overall message order after the merge.
 */
#include "personality/personality_stats_repository.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_map>

#include "demo/demo_data.h"
#include "personality/demo_profiles.h"
#include "personality/personality_descriptor.h"
#include "store/attributed_body.h"
#include "store/message_row_filter.h"
#include "store/message_text_limit.h"
#include "text/blank_text.h"
#include "text/uuid.h"

namespace vibeloom::inline personality {
namespace {

std::string displayNameFor(const std::string& sender, const DisplayNames& names) {
    if (sender == kUserSender)
        return std::string(kUserProfileName);
    return names.displayName(sender);
}

struct Member {
    std::string name;
    bool isUser = false;
    std::vector<std::string> texts;  // newest first
};

// One member per display name, as the chat statistics key them: a person
// writing from a phone number and an e-mail address is one member, their
// texts interleaved back into the query's newest-first order.
std::vector<Member> membersByName(const std::vector<SenderMessages>& bySender,
                                  const DisplayNames& names) {
    std::vector<Member> members;
    // Runs parallel to members: ordered[m] holds the texts of members[m] as row numbers and
    // pointers into bySender, so no text is copied before the order is known.
    std::vector<std::vector<std::pair<size_t, const std::string*>>> ordered;
    std::unordered_map<std::string, size_t> indexOf;
    for (const SenderMessages& sender : bySender) {
        const bool isUser = sender.sender == kUserSender;
        std::string name = displayNameFor(sender.sender, names);
        // The user's key cannot collide with a contact who happens to be named "You".
        const auto [found, added] =
            indexOf.try_emplace((isUser ? "\x01" : "") + name, members.size());
        // The index stored for a new key is the size members had before growing, so both vectors
        // must gain exactly one element here.
        if (added) {
            members.push_back(Member{std::move(name), isUser, {}});
            ordered.emplace_back();
        }
        for (size_t i = 0; i < sender.texts.size(); ++i) {
            // A sender without recorded rows falls back to positions in its own list, which keeps
            // its texts in order but interleaves them with other handles only by rank.
            const size_t row = i < sender.rows.size() ? sender.rows[i] : i;
            ordered[found->second].emplace_back(row, &sender.texts[i]);
        }
    }
    for (size_t m = 0; m < members.size(); ++m) {
        // With rows 0 and 3 from a phone number and 1 and 2 from an e-mail address, the texts come
        // out as phone, e-mail, e-mail, phone. Equal rows keep the order of the senders.
        std::stable_sort(ordered[m].begin(), ordered[m].end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        members[m].texts.reserve(ordered[m].size());
        for (const auto& [row, text] : ordered[m]) members[m].texts.push_back(*text);
    }
    return members;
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
    // SQLite takes a negative LIMIT as no limit, which would read the whole chat.
    if (limit < 0)
        throw std::invalid_argument("The message limit must not be negative");
    Connection connection = openDatabase(database);
    Statement statement =
        Statement::prepare(connection,
                           MessageRowFilter(connection)
                               .statement(readingEffectiveText(connection, kMessagesBySenderSql)),
                           ErrorCode::messagesBySenderPrepare);
    // The indexes follow the question marks in kMessagesBySenderSql, chat first and limit second;
    // the rewriting above has to preserve that order.
    statement.bindInt64(1, chatId);
    statement.bindInt(2, limit);

    std::vector<SenderMessages> bySender;
    std::unordered_map<std::string, size_t> indexOf;
    // row also advances for skipped rows, so recorded numbers may have gaps but still give the
    // query's order. The limit applies inside the query, before blank texts are dropped, so fewer
    // texts than the limit may come back.
    for (size_t row = 0; statement.step(); ++row) {
        std::optional<std::string> sender = statement.columnOptionalText(0);
        std::optional<std::string> text = statement.columnOptionalText(1);
        if (!sender || !text || text::isBlank(*text))
            continue;
        store::cutToMessageTextLimit(*text);
        // The key is a copy of the sender, which leaves the string itself free to be moved into a
        // new group.
        auto [found, inserted] = indexOf.try_emplace(*sender, bySender.size());
        if (inserted)
            bySender.push_back(SenderMessages{std::move(*sender), {}, {}});
        bySender[found->second].texts.push_back(std::move(*text));
        // Pushed together with the text, so that texts[i] and rows[i] describe the same message.
        bySender[found->second].rows.push_back(row);
    }
    return bySender;
}

std::vector<PersonEntry> personEntries(const std::vector<SenderMessages>& bySender,
                                       const DisplayNames& names,
                                       const personality::SentimentScorer& scorer) {
    std::vector<PersonEntry> entries;
    for (const Member& member : membersByName(bySender, names)) {
        std::vector<std::string> cleaned = personality::cleanMessages(member.texts);
        // The minimum applies after merging and cleaning: someone with 3 texts from each of two
        // handles has 6 and qualifies as long as cleaning drops no more than one.
        if (cleaned.size() < kMinimumMessagesPerPerson)
            continue;
        PersonEntry entry;
        entry.name = member.name;
        // Count and traits must be taken before cleaned is moved into the entry.
        entry.count = static_cast<int>(cleaned.size());
        entry.traits = personality::scoreTraits(cleaned, scorer);
        entry.messages = std::move(cleaned);
        entry.isUser = member.isUser;
        entries.push_back(std::move(entry));
    }
    sortEntries(entries);
    return entries;
}

std::vector<PersonalityProfile> personalityProfiles(int64_t chatId, const DisplayNames& names,
                                                    int32_t messageLimit,
                                                    const MessagesSource& database,
                                                    const DescriptorFunction& describe) {
    if (chatId == demo::kDemoChatId)
        return personality::demoPersonalityProfiles();
    // The connection is local to messagesBySender, so it is closed before the first descriptor
    // request, and no database handle is held while waiting for the answers.
    const std::vector<PersonEntry> entries =
        personEntries(messagesBySender(chatId, messageLimit, database), names);

    std::vector<PersonalityProfile> profiles;
    profiles.reserve(entries.size());
    for (const auto& entry : entries) {
        // An empty std::function tests false; calling it would throw std::bad_function_call. The
        // descriptor gets the same cleaned messages that the traits were scored on. An exception
        // here leaves the function and discards the profiles already built.
        std::string descriptor = describe ? describe(entry.messages)
                                          : AnthropicClient::personalityDescriptor(entry.messages);
        profiles.push_back(makeProfile(entry, std::move(descriptor)));
    }
    return profiles;
}

}  // namespace vibeloom::inline personality
