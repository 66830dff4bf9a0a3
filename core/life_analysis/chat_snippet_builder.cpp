#include "life_analysis/chat_snippet_builder.h"

#include <algorithm>
#include <array>
#include <span>

namespace vibeloom::personality {
namespace {

constexpr double kMergeWindowSeconds = 600;
constexpr size_t kLinesEitherSide = 2;
constexpr std::string_view kUserLabel = "You";

}  // namespace

ChatSnippetBuilder::ChatSnippetBuilder(std::vector<ConversationSnippet>& snippets)
    : snippets_(snippets), firstSnippet_(snippets.size()) {}

void ChatSnippetBuilder::add(std::string text, Instant date, bool isFromMe, std::string sender) {
    if (!isFromMe)
        noteSender(sender);
    // A line keeps the date of its first message, so a run is cut ten
    // minutes after it began however close its messages are.
    if (isFromMe && open_ && open_->isFromMe &&
        (date - open_->date).count() < kMergeWindowSeconds) {
        open_->text += ' ';
        open_->text += text;
        return;
    }
    if (open_)
        close();
    open_ =
        PersonalityStatsRepository::Collapsed{std::move(text), date, isFromMe, std::move(sender)};
}

void ChatSnippetBuilder::noteSender(const std::string& sender) {
    if (!otherSender_) {
        otherSender_ = sender;
    } else if (*otherSender_ != sender) {
        severalOthers_ = true;
    }
}

void ChatSnippetBuilder::close() {
    window_.push_back(Line{std::move(*open_), {}, std::nullopt});
    open_.reset();
    const size_t position = closed_++;
    // The line two back now has both its neighbours on this side.
    if (position >= kLinesEitherSide && isUsers(position - kLinesEitherSide)) {
        emit(position - kLinesEitherSide, position);
    }
    // Later windows reach back at most 2 × kLinesEitherSide - 1 lines from the next one.
    while (windowStart_ + 2 * kLinesEitherSide <= position) {
        window_.pop_front();
        ++windowStart_;
    }
}

void ChatSnippetBuilder::finish() {
    if (open_)
        close();
    const size_t count = closed_;
    for (size_t centre = count > kLinesEitherSide ? count - kLinesEitherSide : 0; centre < count;
         ++centre) {
        if (isUsers(centre))
            emit(centre, count - 1);
    }
    const bool isDM = otherSender_ && !severalOthers_;
    for (size_t i = firstSnippet_; i < snippets_.size(); ++i) snippets_[i].isDM = isDM;
}

bool ChatSnippetBuilder::isUsers(size_t position) const {
    return window_[position - windowStart_].collapsed.isFromMe;
}

ChatSnippetBuilder::Line& ChatSnippetBuilder::line(size_t position) {
    Line& entry = window_[position - windowStart_];
    if (!entry.score) {
        const auto& collapsed = entry.collapsed;
        entry.text = transcriptLine(collapsed.isFromMe ? kUserLabel : labels_.of(collapsed.sender),
                                    collapsed.text);
        entry.score = lineScoreParts(entry.text);
    }
    return entry;
}

void ChatSnippetBuilder::emit(size_t centre, size_t last) {
    const size_t first = centre >= kLinesEitherSide ? centre - kLinesEitherSide : 0;
    const size_t count = last - first + 1;
    std::array<const LineScoreParts*, 2 * kLinesEitherSide + 1> parts{};
    size_t size = 0;
    for (size_t i = 0; i < count; ++i) {
        const Line& entry = line(first + i);
        parts[i] = &*entry.score;
        size += entry.text.size() + 1;
    }
    std::string text;
    text.reserve(size);
    for (size_t i = 0; i < count; ++i) {
        if (i)
            text += '\n';
        text += line(first + i).text;
    }
    snippets_.push_back(ConversationSnippet{std::move(text), line(centre).collapsed.date, false,
                                            partialSnippetScore(std::span(parts.data(), count))});
}

}  // namespace vibeloom::personality
