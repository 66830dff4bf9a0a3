/*
 * Builds the one text the model is sent, purely from its arguments. lifeAnalysisPrompt appends the
 * contacts, the group chats, the message samples by period and the instructions, in that order.
 * contactLine, rosterLine and periodBlock each render one item, and joinLines strings the results
 * together with separators between them but none at the end, so the constants around a list carry
 * the line breaks it needs. The bracketed headers the instructions ask for are the ones
 * parseLifeAnalysisSections later searches the answer for.
 */
#include "life_analysis/life_analysis_prompt.h"

#include <algorithm>

namespace vibeloom::inline life_analysis {
namespace {

// The closing line break puts the first contact on a line of its own, since joinLines adds nothing
// before its first item.
constexpr std::string_view kContactsHeading =
    "PEOPLE THEY'VE TEXTED (real contacts from their address book):\n";

// Multi-line texts are kept verbatim as raw strings; the line breaks around
// them are written out.
constexpr std::string_view kContactsInterpretation =
    "\n\n"
    R"text(HOW TO INTERPRET THIS DATA:
- DMs (1:1 direct messages) are by far the strongest signal of genuine closeness. Someone with 500 group msgs but 3 DMs is a casual contact, not a close friend.
- High group message count with low DMs often means a sports chat, meme group, or work channel — not a meaningful personal relationship.
- firstSeen→lastSeen is when they exchanged messages. An end date signals a breakup, falling out, or someone moving away.
- People whose firstSeen dates cluster together entered the person's life at the same time (same school year, same move, same job).
- Shared group chats reveal social circles — people in 2–3 of the same chats are in the same friend group.
- 0 shared group chats + high DMs = likely a romantic relationship or a close friend in a different city.
- Every person with 15+ DMs MUST be mentioned in your timeline.)text"
    "\n";

constexpr std::string_view kGroupsHeading =
    "THEIR GROUP CHATS (shows who belongs to which social circle):\n";
// Opens with two line breaks because the joined rosters end without one: the first ends the last
// roster's line, the second leaves a blank line.
constexpr std::string_view kGroupsInterpretation =
    "\n\nUse this to understand friend groups. People who share a group chat are part of the same "
    "social circle. This helps you distinguish close friends from casual contacts.\n";

// Left open at the parenthesis; lifeAnalysisPrompt fills in the message count and the date range
// and closes it.
constexpr std::string_view kMessagesHeadingStart =
    "The following are real iMessages sent by one person, organized by time period (";

// The five bracketed headers must stay spelled, in capitals, as parseLifeAnalysisSections has
// them, and in the same order, because each section is cut off where the next header begins.
// Renaming or moving one here means changing the parser too.
constexpr std::string_view kInstructions =
    "\n\n"
    R"text(You are doing a deep, data-driven life analysis of whoever sent these messages. Study them carefully — names, places, recurring topics, tone shifts, emotional intensity, inside references, and how patterns change across time periods. Then write four sections:

[ARCHETYPE]
2–4 words starting with "The". A vivid, specific archetype that captures this person — something like "The Magnetic Realist" or "The Loyal Agitator" or "The Quiet Catalyst". Not a generic type label. Make it feel written for this person specifically.

[PERSONALITY]
3–4 sentences. Who is this person, really — their humor, energy, values, communication style, and how they relate to the people around them. Be vivid and specific, not generic. Describe them as someone who has read every message they've ever sent.

[TIMELINE]
A narrative timeline of their life as revealed by their messages. This is the most important section — be thorough and specific. Cover every person from the frequency list above. Also cover:
- For each close friend: when they first appear, how central they are, whether that changes
- Romantic relationships: try to identify the person's name and gender. Note when they start   (a new name appearing with warmth and frequency) and when they likely end (name disappears,   tone darkens, or emotional language spikes without that name)
- Major life transitions: school, graduation, moves, jobs — look for topic and vocabulary shifts
- Periods of stress, excitement, or emotional change and what the data suggests caused them
- How the social circle evolves across the full time range
Write at least 6 substantial paragraphs. Be precise about time periods. Use actual names from the messages — do not anonymize people you can clearly identify.

[FORESIGHT]
3–4 sentences. Based on the clear patterns and trajectory in their communication — who keeps showing up, what they keep returning to, how their tone has shifted most recently — what does the data predict about where their story is heading? Be specific and personal, not a generic horoscope.

[PATTERNS]
Identify recurring behavioral patterns visible in the messaging data. Split into two parts:

Destructive patterns:
2–3 specific patterns that show up repeatedly and tend to work against them — things like going quiet when overwhelmed, escalating conflict over text, dropping people suddenly, or leaning too hard on one person. Each pattern should be grounded in actual evidence from the messages, not inferred from personality.

Positive patterns:
2–3 specific patterns that show up repeatedly and tend to serve them well — things like checking in on people unprompted, de-escalating tension, being the one who keeps relationships alive, or showing up consistently. Same standard: evidence-based, specific to this person.

Be honest and direct. These should feel like genuine insights from someone who has read every message, not generic self-help observations.

Use exactly those five section headers ([ARCHETYPE], [PERSONALITY], [TIMELINE], [FORESIGHT], [PATTERNS]). Do not add any other text before [ARCHETYPE].

IMPORTANT: Write in PG-13 language suitable for sharing. Never directly quote slurs or offensive language — paraphrase the sentiment instead. If the same first name appears more than once in the contact list, those are DIFFERENT people; use their message counts and date ranges to distinguish which one is which.)text";

// Renders at most `limit` items in their given order. A limit above the list's size does no harm,
// and an empty list gives an empty string.
template <typename Item, typename Render>
std::string joinLines(const std::vector<Item>& items, size_t limit, std::string_view separator,
                      Render render) {
    std::string out;
    for (size_t i = 0; i < std::min(limit, items.size()); ++i) {
        // Written before every item but the first, so three items get two separators and nothing
        // trails.
        if (i)
            out += separator;
        out += render(items[i]);
    }
    return out;
}

// Walks the sample line by line, dropping empty lines and indenting the others by four spaces. For
// "a\n\nb" the ranges are 0 to 1, 2 to 2 (skipped) and 3 to 4, which gives "    a\n    b".
std::string indentedSample(std::string_view sample) {
    std::string out;
    size_t start = 0;
    while (start <= sample.size()) {
        size_t end = sample.find('\n', start);
        // The last line has no line break after it, so it runs to the end of the sample; `start`
        // then becomes size + 1, which ends the loop.
        if (end == std::string_view::npos)
            end = sample.size();
        if (end > start) {
            // Tests the output rather than the position, so empty lines skipped at the top leave
            // no line break in front.
            if (!out.empty())
                out += '\n';
            out += "    ";
            out += sample.substr(start, end - start);
        }
        start = end + 1;
    }
    return out;
}

std::string directMessagePart(int dmMessageCount) {
    return dmMessageCount < 1 ? std::string("0 DMs") : std::to_string(dmMessageCount) + " DMs";
}

// Zero or less is put in words, 1 gives "1 shared group chat" and 2 gives "2 shared group chats".
std::string sharedGroupPart(int sharedGroupChats) {
    if (sharedGroupChats < 1)
        return "no shared group chats";
    return std::to_string(sharedGroupChats) + " shared group chat" +
           (sharedGroupChats == 1 ? "" : "s");
}

}  // namespace

// messageCount includes the direct messages, so the group figure is the difference: 42 messages of
// which 12 are direct read "12 DMs + 30 group msgs". dmMessageCount must not exceed messageCount,
// as the difference is printed as it comes.
std::string contactLine(const ContactSummary& contact) {
    return "  " + contact.name + " \u2014 " + directMessagePart(contact.dmMessageCount) + " + " +
           std::to_string(contact.messageCount - contact.dmMessageCount) + " group" +
           " msgs \u00b7 " + contact.firstSeen + "\u2192" + contact.lastSeen + " \u00b7 " +
           sharedGroupPart(contact.sharedGroupChats);
}

std::string rosterLine(const GroupChatRoster& roster) {
    return "  \"" + roster.name + "\": " +
           joinLines(roster.members, roster.members.size(), ", ",
                     [](const std::string& m) { return m; });
}

// The separator line is indented by two spaces and sample lines by at least four, which keeps the
// two apart. A period without samples leaves just its label line.
std::string periodBlock(const TimePeriod& period) {
    return period.label + ":\n" +
           joinLines(period.samples, period.samples.size(), "\n  ---\n",
                     [](const std::string& s) { return indentedSample(s); });
}

std::string lifeAnalysisPrompt(const std::vector<TimePeriod>& periods,
                               const std::vector<ContactSummary>& contacts,
                               const std::vector<GroupChatRoster>& groups, int messageCount,
                               std::string_view dateRange) {
    std::string prompt;
    if (!contacts.empty()) {
        prompt += kContactsHeading;
        // Takes the first 40 as they stand, without sorting, so the caller's order decides who is
        // left out: of 50 contacts the last 10 never reach the model.
        prompt += joinLines(contacts, kPromptContactLimit, "\n", contactLine);
        prompt += kContactsInterpretation;
    }
    if (!groups.empty()) {
        prompt += kGroupsHeading;
        prompt += joinLines(groups, groups.size(), "\n", rosterLine);
        prompt += kGroupsInterpretation;
    }
    // From here on nothing is conditional: the heading and the instructions are written even when
    // there are no periods.
    prompt += kMessagesHeadingStart;
    prompt += std::to_string(messageCount);
    prompt += " messages total, ";
    prompt += dateRange;
    prompt += "):\n\n";
    prompt += joinLines(periods, periods.size(), "\n\n", periodBlock);
    prompt += kInstructions;
    return prompt;
}

}  // namespace vibeloom::inline life_analysis
