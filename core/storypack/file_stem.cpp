#include "storypack/file_stem.h"

#include "text/unicode_text.h"

namespace vibeloom::inline storypack {
namespace {

constexpr std::string_view kSeparators = "/\\:?%*|\"<>";

// A NUL would end the name early; the other C0 controls and DEL break
// listings, shells and terminals that show the name.
bool isControl(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
}

}  // namespace

std::string sanitizedFileStem(std::string_view title, std::size_t maxBytes) {
    // Trimming first keeps end white space (tab, line feed) out of the
    // replacements; no separator is white space, so the order is otherwise free.
    std::string stem = text::trimWhitespaceAndNewlines(title);
    // All of them are ASCII, so no byte of a multi-byte character matches.
    for (char& c : stem) {
        if (kSeparators.find(c) != std::string_view::npos || isControl(c))
            c = '-';
    }
    if (stem.size() > maxBytes)
        stem = text::trimWhitespaceAndNewlines(text::graphemePrefix(stem, stem.size(), maxBytes));
    return stem.empty() ? std::string("Chat") : stem;
}

}  // namespace vibeloom::inline storypack
