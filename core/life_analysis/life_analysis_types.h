#pragma once
// The values the life analysis passes between its gathering, its periods and
// its prompt. Dates are instants; calendar fields and labels follow the
// user's time zone and locale (ICU's defaults).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/messages_store.h"

namespace vibeloom::inline life_analysis {

// One of the user's own messages: the text as stored (untrimmed) and its date.
struct SentMessage {
    std::string text;
    Instant date;
};

// A few transcript lines around one line of the user's.
struct ConversationSnippet {
    std::string text;  // transcript lines joined with "\n"
    Instant date;      // the date of the user's line at the centre
    bool isDM = false;
    // The score before the contact bonus and the one-to-one factor, when the
    // builder already knew it; the periods then need not rescore the text.
    std::optional<double> partialScore;
};

// A snippet read where its text is kept: in a ConversationSnippet, or in the
// lines the gathering shares between overlapping snippets.
struct SnippetView {
    std::string_view text;
    Instant date;
    bool isDM = false;
    std::optional<double> partialScore;
};

// A group chat and the contact names of its members.
struct GroupChatRoster {
    std::string name;
    std::vector<std::string> members;
};

// One person the user exchanges messages with.
struct ContactSummary {
    std::string name;
    int messageCount = 0;
    int dmMessageCount = 0;
    std::string firstSeen;  // quarter label, e.g. "Q3 2019"
    std::string lastSeen;   // quarter label or "present"
    int sharedGroupChats = 0;
};

// A month or quarter of the history and its best snippets.
struct TimePeriod {
    std::string label;
    std::vector<std::string> samples;  // at most 20, each at most 650 characters
};

}  // namespace vibeloom::inline life_analysis
