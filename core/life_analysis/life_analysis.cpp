#include "life_analysis/life_analysis.h"

#include <algorithm>
#include <optional>
#include <unordered_set>
#include <utility>

#include "life_analysis/contact_summaries.h"
#include "life_analysis/conversation_snippets.h"
#include "life_analysis/group_chat_rosters.h"
#include "life_analysis/life_analysis_dates.h"
#include "life_analysis/life_analysis_prompt.h"
#include "life_analysis/sent_messages.h"
#include "life_analysis/time_periods.h"
#include "store/personality_database.h"
#include "text/blank_text.h"
#include "text/unicode_text.h"

namespace vibeloom::inline life_analysis {
namespace {

// The user's sent texts that say something, trimmed, tallied for their
// traits, and the first and last of their dates. Read one by one and never
// all held.
struct UsableMessages {
    personality::TraitTally texts;
    std::optional<Instant> earliest;
    std::optional<Instant> latest;

    void take(SentMessage&& message) {
        const std::string_view trimmed = text::trimmedView(message.text);
        if (trimmed.empty() || trimmed == text::kAttachmentPlaceholderUtf8)
            return;
        // Texts rarely need trimming, so most move over without a copy.
        texts.add(trimmed.size() == message.text.size() ? std::move(message.text)
                                                        : std::string(trimmed));
        if (!earliest || message.date < *earliest)
            earliest = message.date;
        if (!latest || *latest < message.date)
            latest = message.date;
    }
};

void readUsableMessages(const MessagesSource& database, UsableMessages& usable) {
    readYourSentMessages([&](SentMessage&& message) { usable.take(std::move(message)); }, database);
}

std::vector<std::string> namesOf(const std::vector<ContactSummary>& contacts) {
    std::vector<std::string> names;
    names.reserve(contacts.size());
    for (const ContactSummary& contact : contacts) names.push_back(contact.name);
    return names;
}

// The names of every handle a contact names, as the contact summaries would
// show them: those summaries' names are some of these.
std::vector<std::string> everyContactName(const DisplayNames& displayNames,
                                          const MessagesSource& database) {
    const Connection connection = openDatabase(database);
    Statement statement =
        Statement::prepare(connection, "SELECT id FROM handle;", ErrorCode::unreported);
    std::vector<std::string> names;
    std::unordered_set<std::string> seen;
    while (statement.step()) {
        const std::optional<std::string> id = statement.columnOptionalText(0);
        if (!id)
            continue;
        const std::string handle = text::sanitizeUtf8(*id);
        std::string name = displayNames.displayName(handle);
        if (!name.empty() && name != handle && seen.insert(name).second)
            names.push_back(std::move(name));
    }
    return names;
}

struct SnippetsAndContacts {
    ConversationSnippetStore snippets;
    std::vector<ContactSummary> contacts;
};

// The contact summaries and the snippets a period may sample from one read
// of the history. The snippets are scored before the summaries say whose
// names earn the bonus, so with every contact's name; should a snippet hold
// a name the summaries leave out, or a chat's kind not be the one foreseen,
// the snippets are read once more. The same read offers `sent` the sent
// messages. nullopt where this read cannot serve.
std::optional<SnippetsAndContacts> snippetsAndContacts(const MessagesSource& database,
                                                       const DisplayNames& displayNames,
                                                       SentInMessageOrder& sent) {
    std::optional<ContactTally> tally;
    std::vector<std::string> everyName;
    try {
        tally = ContactTally::forHistory(openDatabase(database));
        everyName = everyContactName(displayNames, database);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (!tally)
        return std::nullopt;
    std::optional<life_analysis::SampleCandidateFilter> filter;
    filter.emplace(everyName);
    filter->noteMentions();
    std::unordered_set<int64_t> shown;
    bool tallyHolds = true;
    MessageOrderEnd end;
    try {
        end = offerInMessageOrder(database, displayNames, foreseenDirectChats(database), *filter,
                                  shown, &*tally, &tallyHolds, &sent);
    } catch (const std::exception&) {
        return std::nullopt;  // the separate reads report it
    }
    if (end == MessageOrderEnd::outOfOrder)
        return std::nullopt;
    SnippetsAndContacts result;
    result.contacts = tallyHolds ? contactSummariesOf(tally->rows(), displayNames)
                                 : contactSummaries(displayNames, database);
    const std::vector<std::string> names = namesOf(result.contacts);
    if (end == MessageOrderEnd::kindsDiffer || !filter->mentionsOnly(names)) {
        filter.emplace(names);
        std::unordered_set<int64_t> again;
        if (offerInMessageOrder(database, displayNames, shown, *filter, again) !=
            MessageOrderEnd::done)
            return std::nullopt;
    }
    result.snippets = filter->kept();
    return result;
}

std::string defaultSend(std::string_view prompt, std::string_view model, int maxTokens,
                        std::string_view endpoint, AnthropicClient::Timeout timeout) {
    return AnthropicClient::sendMessage(prompt, model, maxTokens, endpoint, timeout);
}

}  // namespace

std::optional<LifeAnalysisInputs> gatherLifeAnalysisInputs(const DisplayNames& names,
                                                           const MessagesSource& database) {
    LifeAnalysisInputs inputs;
    // The texts already are what cleanMessages keeps (trimmed, neither empty
    // nor a lone attachment placeholder).
    std::optional<UsableMessages> usable(std::in_place);
    SentInMessageOrder sent;
    sent.take = [&](SentMessage&& message) { usable->take(std::move(message)); };
    std::optional<SnippetsAndContacts> both = snippetsAndContacts(database, names, sent);
    if (!both || !sent.holds) {
        usable.emplace();  // what that read took is read again, in date order
        readUsableMessages(database, *usable);
    }
    if (usable->texts.messages() < kMinimumUsableSentMessages)
        return std::nullopt;
    inputs.traits = usable->texts.traits();
    inputs.messageCount = static_cast<int>(usable->texts.messages());
    inputs.dateRange = dateRangeText(*usable->earliest, *usable->latest);
    usable.reset();
    inputs.groups = groupChatRosters(names, database);
    inputs.contacts = both ? std::move(both->contacts) : contactSummaries(names, database);
    // The contact names come first so that the snippets no period can pick
    // are dropped while reading instead of all being held.
    const std::vector<std::string> contactNames = namesOf(inputs.contacts);
    const ConversationSnippetStore snippets =
        both ? std::move(both->snippets) : sampleableSnippetStore(database, names, contactNames);
    inputs.periods = timePeriodsOfStore(snippets, contactNames);
    return inputs;
}

// The traits are left out on purpose of the argument list: they are reported beside the model's
// answer and never shown to it.
std::string lifeAnalysisPrompt(const LifeAnalysisInputs& inputs) {
    return lifeAnalysisPrompt(inputs.periods, inputs.contacts, inputs.groups, inputs.messageCount,
                              inputs.dateRange);
}

LifeAnalysisSections lifeAnalysisSections(const std::vector<TimePeriod>& periods,
                                          const std::vector<ContactSummary>& contacts,
                                          const std::vector<GroupChatRoster>& groups,
                                          int messageCount, std::string_view dateRange,
                                          const PromptSender& send) {
    const std::string prompt =
        lifeAnalysisPrompt(periods, contacts, groups, messageCount, dateRange);
    const auto& profile = AnthropicClient::kLifeAnalysisProfile;
    // The conditional yields a temporary, so a sender passed in is copied; binding it to a const
    // reference keeps it alive until the function returns. An empty std::function would throw when
    // called, hence the fallback.
    const PromptSender& sender = send ? send : PromptSender(defaultSend);
    return parseLifeAnalysisSections(
        sender(prompt, profile.model, profile.maxTokens, profile.endpoint, profile.timeout));
}

std::optional<LifeAnalysis> lifeAnalysis(const DisplayNames& names, const MessagesSource& database,
                                         const PromptSender& send) {
    const std::optional<LifeAnalysisInputs> inputs = gatherLifeAnalysisInputs(names, database);
    if (!inputs)
        return std::nullopt;
    LifeAnalysisSections sections =
        lifeAnalysisSections(inputs->periods, inputs->contacts, inputs->groups,
                             inputs->messageCount, inputs->dateRange, send);
    const personality::PersonalityTraits& traits = inputs->traits;
    return LifeAnalysis{std::move(sections.archetype),
                        std::move(sections.personality),
                        std::move(sections.timeline),
                        std::move(sections.foresight),
                        std::move(sections.patterns),
                        inputs->messageCount,
                        inputs->dateRange,
                        traits.warmth,
                        traits.expressiveness,
                        traits.verbosity,
                        traits.curiosity,
                        traits.enthusiasm,
                        traits.lexical};
}

}  // namespace vibeloom::inline life_analysis
