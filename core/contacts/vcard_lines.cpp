/*
 * Cuts a byte stream into lines with one line of look-ahead. peek() and take() both draw on
 * readLine(), which scans the current chunk and has fill() fetch the next once it is used up; a
 * peeked line waits in peeked_ until take() hands it out.
 */
#include "contacts/vcard_lines.h"

#include <algorithm>
#include <utility>

namespace vibeloom::inline contacts {
namespace {

constexpr std::size_t kChunkBytes = 64 * 1024;

}  // namespace

VCardLineReader::VCardLineReader(Source source, std::size_t maxLineBytes)
    : source_(std::move(source)), maxLineBytes_(maxLineBytes) {}

bool VCardLineReader::fill() {
    if (ended_)
        return false;
    chunk_.resize(kChunkBytes);
    const std::size_t got = source_(chunk_.data(), chunk_.size());
    chunk_.resize(got);
    position_ = 0;
    if (got == 0)
        ended_ = true;
    return got > 0;
}

// CRLF, LF and a lone CR (classic Mac exports) all end a line.
std::optional<VCardLine> VCardLineReader::readLine() {
    VCardLine line;
    bool any = false;
    for (;;) {
        // A last line without a terminator is still returned; any tells it from the plain end of
        // input.
        if (position_ == chunk_.size() && !fill()) {
            if (!any)
                return std::nullopt;
            break;
        }
        // The LF may open the next chunk, so the flag outlives both the chunk and the call.
        if (skipLineFeed_) {
            skipLineFeed_ = false;
            if (chunk_[position_] == '\n') {
                ++position_;
                continue;
            }
        }
        any = true;
        const auto begin = chunk_.begin() + static_cast<std::ptrdiff_t>(position_);
        const auto end =
            std::find_if(begin, chunk_.end(), [](char c) { return c == '\n' || c == '\r'; });
        const std::size_t length = static_cast<std::size_t>(end - begin);
        // With a limit of 10 and 8 bytes held, a run of 5 has room for 2 and marks the line cut.
        const std::size_t room = maxLineBytes_ - std::min(maxLineBytes_, line.text.size());
        if (length > room)
            line.cut = true;
        line.text.append(begin, begin + static_cast<std::ptrdiff_t>(std::min(length, room)));
        position_ += length;
        if (end != chunk_.end()) {
            skipLineFeed_ = *end == '\r';
            ++position_;
            break;
        }
    }
    largestLineBytes_ = std::max(largestLineBytes_, line.text.size());
    return line;
}

const VCardLine* VCardLineReader::peek() {
    if (!peeked_)
        peeked_ = readLine();
    return peeked_ ? &*peeked_ : nullptr;
}

std::optional<VCardLine> VCardLineReader::take() {
    // A plain move would leave peeked_ engaged, and the next call would take the emptied line for
    // a new one.
    if (peeked_)
        return std::exchange(peeked_, std::nullopt);
    return readLine();
}

}  // namespace vibeloom::inline contacts
