#include "life_analysis/chat_snippet_builder.h"

#include <algorithm>
#include <array>
#include <span>

namespace vibeloom::inline life_analysis {
namespace {

constexpr double kMergeWindowSeconds = 600;
constexpr size_t kLinesEitherSide = 2;
constexpr std::string_view kUserLabel = "You";

}  // namespace

ChatSnippetBuilder::ChatSnippetBuilder(ConversationSnippetStore& store, const DisplayNames& names)
    : store_(store), firstSnippet_(store.snippets.size()), labels_(names) {}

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
    open_ = Collapsed{std::move(text), date, isFromMe, std::move(sender)};
}

void ChatSnippetBuilder::noteSender(const std::string& sender) {
    if (!otherSender_) {
        otherSender_ = sender;
    } else if (*otherSender_ != sender) {
        severalOthers_ = true;
    }
}

void ChatSnippetBuilder::close() {
    window_.push_back(Line{std::move(*open_), {}, std::nullopt, std::nullopt});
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
    const bool isDM = isDirect();
    for (size_t i = firstSnippet_; i < store_.snippets.size(); ++i) store_.snippets[i].isDM = isDM;
}

void ChatSnippetBuilder::forgetStoredLines() {
    for (Line& entry : window_) entry.stored.reset();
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
    for (size_t i = 0; i < count; ++i) parts[i] = &*line(first + i).score;
    const std::string_view text = storedRun(first, last);
    store_.snippets.push_back(StoredSnippet{text.data(), static_cast<uint32_t>(text.size()), false,
                                            line(centre).collapsed.date,
                                            partialSnippetScore(std::span(parts.data(), count))});
}

// The lines first...last joined by "\n", as one view of the store's lines.
// Windows move forward a line at a time, so the run of the previous snippet
// usually ends where this one's new lines can follow; only when the block
// is full is the whole run written again into a new block.
std::string_view ChatSnippetBuilder::storedRun(size_t first, size_t last) {
    size_t from = first;  // the first line the run still lacks
    while (from <= last && line(from).stored && runsOn(first, from)) ++from;
    if (from > last)
        return viewOf(first, last);
    size_t missing = 0;
    for (size_t i = from; i <= last; ++i) missing += line(i).text.size() + (i > first ? 1 : 0);
    const bool extends =
        from == first ||
        line(from - 1).stored->data() + line(from - 1).stored->size() == store_.lines.end();
    if (!extends || !store_.lines.fits(missing)) {
        size_t whole = 0;
        for (size_t i = first; i <= last; ++i) whole += line(i).text.size() + (i > first ? 1 : 0);
        if (!store_.lines.fits(whole))
            store_.lines.startBlock(whole);
        from = first;
    }
    store(first, from, last);
    return viewOf(first, last);
}

std::string_view ChatSnippetBuilder::viewOf(size_t first, size_t last) {
    const std::string_view begin = *line(first).stored;
    const std::string_view end = *line(last).stored;
    return {begin.data(), static_cast<size_t>(end.data() + end.size() - begin.data())};
}

// Whether the stored line at `position` comes right after the stored line
// before it, one "\n" between (trivially so for the run's first line).
bool ChatSnippetBuilder::runsOn(size_t first, size_t position) {
    if (position == first)
        return true;
    const std::string_view before = *line(position - 1).stored;
    return line(position).stored->data() == before.data() + before.size() + 1;
}

void ChatSnippetBuilder::store(size_t first, size_t from, size_t last) {
    for (size_t i = from; i <= last; ++i) {
        if (i > first)
            store_.lines.append("\n");
        Line& entry = line(i);
        entry.stored = store_.lines.append(entry.text);
    }
}

}  // namespace vibeloom::inline life_analysis
