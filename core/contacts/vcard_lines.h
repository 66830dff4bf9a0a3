#pragma once
// Physical lines of a vCard stream, read in chunks so that memory stays
// bounded whatever the input: a line longer than the limit keeps only its
// first maxLineBytes and is marked cut; the rest is skipped unread into memory.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace vibeloom::inline contacts {

struct VCardLine {
    std::string text;
    bool cut = false;
};

class VCardLineReader {
  public:
    // Fills a buffer and returns the bytes read; 0 at the end of the input.
    using Source = std::function<std::size_t(char* buffer, std::size_t capacity)>;

    VCardLineReader(Source source, std::size_t maxLineBytes);

    // The next line without taking it; nullptr at the end.
    const VCardLine* peek();
    // The next line; nothing at the end.
    std::optional<VCardLine> take();

    // The longest line held in memory so far, for callers that check bounds.
    std::size_t largestLineBytes() const { return largestLineBytes_; }

  private:
    bool fill();
    std::optional<VCardLine> readLine();

    Source source_;
    std::size_t maxLineBytes_;
    std::string chunk_;
    std::size_t position_ = 0;
    bool ended_ = false;
    bool skipLineFeed_ = false;  // the previous line ended in CR; a following LF belongs to it
    std::optional<VCardLine> peeked_;
    std::size_t largestLineBytes_ = 0;
};

}  // namespace vibeloom::inline contacts
