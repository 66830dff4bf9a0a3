#include "storypack/file_stem.h"

#include "text/unicode_text.h"

namespace vibeloom::storypack {
namespace {

constexpr std::string_view kSeparators = "/\\:?%*|\"<>";

}  // namespace

std::string sanitizedFileStem(std::string_view title) {
    std::string replaced(title);
    // All separators are ASCII, so no byte of a multi-byte character matches.
    for (char& c : replaced) {
        if (kSeparators.find(c) != std::string_view::npos) c = '-';
    }
    std::string stem = text::trimWhitespaceAndNewlines(replaced);
    return stem.empty() ? std::string("Chat") : stem;
}

}  // namespace vibeloom::storypack
