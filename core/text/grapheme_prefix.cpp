#include "text/grapheme_prefix.h"

#include <unicode/brkiter.h>
#include <unicode/utext.h>

#include <memory>
#include <stdexcept>

namespace vibeloom::text {
namespace {

struct UTextCloser {
    void operator()(UText* t) const { utext_close(t); }
};

bool isAscii(char c) {
    return static_cast<unsigned char>(c) < 0x80;
}

icu::BreakIterator& characterIterator() {
    // Building an iterator is costly and one is not shareable: one per thread.
    thread_local const std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> it(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status) || !it)
            throw std::runtime_error("ICU character iterator unavailable");
        return it;
    }();
    return *iterator;
}

struct Cut {
    std::size_t end = 0;         // bytes kept
    std::size_t characters = 0;  // clusters kept
    bool done = false;           // false: the rest needs full segmentation from `end`
};

// Between two ASCII characters every position is a boundary except inside
// CR LF; an ASCII character followed by anything else may grow into a longer
// cluster (e + U+0301), so the walk hands over before such a character.
Cut asciiCut(std::string_view text, std::size_t maxCharacters, std::size_t maxBytes) {
    Cut cut;
    while (cut.end < text.size()) {
        const std::size_t at = cut.end;
        if (!isAscii(text[at]))
            return cut;
        const std::size_t length =
            (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') ? 2 : 1;
        if (at + length < text.size() && !isAscii(text[at + length]))
            return cut;
        if (cut.characters == maxCharacters || at + length > maxBytes) {
            cut.done = true;
            return cut;
        }
        cut.end += length;
        ++cut.characters;
    }
    cut.done = true;
    return cut;
}

std::size_t segmentedPrefixLength(std::string_view text, std::size_t maxCharacters,
                                  std::size_t maxBytes) {
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<UText, UTextCloser> utext(
        utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status));
    icu::BreakIterator& iterator = characterIterator();
    iterator.setText(utext.get(), status);
    if (U_FAILURE(status))
        throw std::runtime_error("ICU cannot segment the text");
    // With UTF-8 text, boundary positions are byte offsets.
    std::size_t end = static_cast<std::size_t>(iterator.first());
    for (std::size_t counted = 0; counted < maxCharacters; ++counted) {
        const int32_t next = iterator.next();
        if (next == icu::BreakIterator::DONE || static_cast<std::size_t>(next) > maxBytes)
            break;
        end = static_cast<std::size_t>(next);
    }
    return end;
}

}  // namespace

std::string_view graphemePrefix(std::string_view utf8, std::size_t maxCharacters,
                                std::size_t maxBytes) {
    // A character takes at least one byte.
    if (utf8.size() <= maxCharacters && utf8.size() <= maxBytes)
        return utf8;
    const Cut ascii = asciiCut(utf8, maxCharacters, maxBytes);
    if (ascii.done)
        return utf8.substr(0, ascii.end);
    // The walk stopped on a boundary, so segmentation can begin there. Whether
    // a position is a boundary depends on at most the code point after it, so
    // a huge text is handed over only up to just past the byte limit.
    std::string_view rest = utf8.substr(ascii.end);
    const std::size_t byteRoom = maxBytes - ascii.end;
    if (rest.size() > 4 && byteRoom < rest.size() - 4)
        rest = rest.substr(0, byteRoom + 4);
    return utf8.substr(
        0, ascii.end + segmentedPrefixLength(rest, maxCharacters - ascii.characters, byteRoom));
}

}  // namespace vibeloom::text
