/*
 * Finds the part of a text between its outer white space by moving two byte offsets inwards, one
 * code point at a time, and returns it as a view.
 */
#include "text/blank_text.h"

#include <unicode/utf8.h>

#include "text/unicode_text.h"

namespace vibeloom::text {
namespace {

// Sets next past the code point at i in either case; ill-formed bytes decode to a negative value
// and count as text.
bool isSpaceAt(const uint8_t* bytes, int32_t i, int32_t length, int32_t& next) {
    next = i;
    UChar32 c;
    U8_NEXT(bytes, next, length, c);
    return c >= 0 && text::isWhitespaceOrNewline(static_cast<char32_t>(c));
}

}  // namespace

bool isBlank(std::string_view text) {
    return trimmedView(text).empty();
}

std::string_view trimmedView(std::string_view text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t start = 0;
    for (int32_t next = 0; start < length && isSpaceAt(bytes, start, length, next);) start = next;
    int32_t end = length;
    while (end > start) {
        int32_t previous = end;
        UChar32 c;
        // Steps back over a whole code point, so the end never lands inside a multi-byte
        // character.
        U8_PREV(bytes, start, previous, c);
        if (c < 0 || !text::isWhitespaceOrNewline(static_cast<char32_t>(c)))
            break;
        end = previous;
    }
    return text.substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
}

}  // namespace vibeloom::text
