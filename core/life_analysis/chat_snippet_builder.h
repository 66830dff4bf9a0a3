#pragma once
// Turns one chat's messages, fed in date order, into conversation snippets:
// the user's consecutive messages merge into lines, and every line of the
// user's becomes a snippet with up to two lines either side. Only the lines
// a window still needs are kept, so a chat of any length costs a few lines
// of memory besides the snippets; a line the snippets show is stored once,
// however many of them show it.
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "life_analysis/conversation_snippet_store.h"
#include "life_analysis/life_analysis_types.h"
#include "life_analysis/snippet_scoring.h"
#include "life_analysis/transcript_line.h"

namespace vibeloom::inline life_analysis {

class ChatSnippetBuilder {
  public:
    // Snippets are appended to `store`, in the order of their lines.
    // Other senders are named through `names`.
    ChatSnippetBuilder(ConversationSnippetStore& store, const DisplayNames& names);

    // The chat's next message; sender is the handle, empty when none.
    void add(std::string text, Instant date, bool isFromMe, std::string sender);

    // Ends the chat: the last snippets are written and every snippet of the
    // chat learns whether exactly one other person wrote in it.
    void finish();

    // Whether exactly one other person has written so far.
    bool isDirect() const { return otherSender_ && !severalOthers_; }

    // The store's lines are about to be dropped: the lines still needed are
    // written again when next shown.
    void forgetStoredLines();

  private:
    struct Line {
        Collapsed collapsed;
        std::string text;  // rendered on first use
        std::optional<LineScoreParts> score;
        std::optional<std::string_view> stored;  // the copy in the store's lines
    };

    void close();
    void emit(size_t centre, size_t last);
    bool isUsers(size_t position) const;
    Line& line(size_t position);  // rendered
    std::string_view storedRun(size_t first, size_t last);
    std::string_view viewOf(size_t first, size_t last);  // lines already stored as one run
    bool runsOn(size_t first, size_t last);
    void store(size_t first, size_t from, size_t last);
    void noteSender(const std::string& sender);

    ConversationSnippetStore& store_;
    const size_t firstSnippet_;
    std::optional<Collapsed> open_;  // the line messages may still merge into
    std::deque<Line> window_;        // the closed lines still needed, from position windowStart_
    size_t windowStart_ = 0;
    size_t closed_ = 0;  // lines closed so far
    SenderLabels labels_;
    std::optional<std::string> otherSender_;  // the first sender other than the user
    bool severalOthers_ = false;
};

}  // namespace vibeloom::inline life_analysis
