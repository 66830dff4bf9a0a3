/*
 * Supplies a fixed set of personality profiles from a table in the code, with no messages read and
 * no scoring done. Each call copies the table's names, scores and descriptors into new profiles
 * and adds a fresh id and a random message count. Two calls therefore agree in everything but
 * those two values. The result keeps the table's order, whatever counts are drawn.
 */
#include "personality/demo_profiles.h"

#include "text/uuid.h"

namespace vibeloom::inline personality {
namespace {

using namespace demo::members;

// One table row, filled by position. The six scores share a type, so swapping two of them still
// compiles and only shows up as wrong traits: in the first row 0.52 is the warmth and 0.44 the
// lexicalRichness.
struct DemoProfileRow {
    std::string_view name;
    double warmth, expressiveness, verbosity, curiosity, enthusiasm, lexicalRichness;
    std::string_view descriptor;
};

}  // namespace

std::vector<PersonalityProfile> demoPersonalityProfiles() {
    // Built once and shared by later calls, which only read it. A new row becomes a new profile
    // without any change to the loop.
    static const DemoProfileRow rows[] = {
        {M1, 0.52, 0.72, 0.42, 0.12, 0.65, 0.44,
         "Communicates in bold, declarative bursts \u2014 everything is the best, the biggest, the "
         "most "
         "incredible. Rarely asks questions because he already has the answers. The group chat "
         "equivalent of a press conference that somehow becomes about him."},
        {M3, 0.32, 0.08, 0.15, 0.06, 0.04, 0.58,
         "Says almost nothing, but when he does, the whole chat stops scrolling. His silence "
         "carries "
         "more weight than most people's paragraphs. You're never sure if he's reading everything "
         "or "
         "nothing."},
        {M6, 0.63, 0.18, 0.72, 0.38, 0.18, 0.82,
         "Writes long, carefully structured messages that feel like policy memos with better "
         "lighting. "
         "Asks probing questions that make everyone else feel slightly underprepared. The one who "
         "follows up with a three-paragraph correction if something was phrased imprecisely."},
        {M4, 0.38, 0.09, 0.19, 0.09, 0.06, 0.60,
         "Economical to the point of being cryptic \u2014 short messages that could mean anything. "
         "Doesn't react to things, but you get the sense he's tracking every thread. The group "
         "chat "
         "reads differently knowing he's in it."},
        {M11, 0.78, 0.38, 0.44, 0.22, 0.38, 0.67,
         "Consistently the warmest presence in the chat \u2014 responds to everything, validates "
         "everyone, and somehow makes a logistics discussion feel meaningful. Uses exclamation "
         "marks "
         "sincerely, which is rarer than it sounds."},
        {M5, 0.68, 0.26, 0.81, 0.28, 0.27, 0.74,
         "Writes the longest messages by a wide margin, usually because he starts with a story "
         "from "
         "1987 before getting to the point. Genuinely means well and the warmth comes through, "
         "even "
         "when the message could have been half as long."},
    };
    std::vector<PersonalityProfile> profiles;
    for (const auto& row : rows) {
        PersonalityProfile p;
        // The id is made per call, so it can't be used to recognise the same row across two calls.
        p.id = text::makeUuid();
        // The rows hold views, while a profile owns its strings, hence the copies here and for the
        // descriptor.
        p.name = std::string(row.name);
        p.messageCount = static_cast<int>(text::randomInteger(50, 500));
        p.warmth = row.warmth;
        p.expressiveness = row.expressiveness;
        p.verbosity = row.verbosity;
        p.curiosity = row.curiosity;
        p.enthusiasm = row.enthusiasm;
        p.lexicalRichness = row.lexicalRichness;
        p.descriptor = std::string(row.descriptor);
        profiles.push_back(std::move(p));
    }
    return profiles;
}

}  // namespace vibeloom::inline personality
