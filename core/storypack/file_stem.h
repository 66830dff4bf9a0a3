#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "text/grapheme_prefix.h"

namespace vibeloom::inline storypack {

// The chat title made safe as the start of a file name: surrounding white
// space goes, each of / \ : ? % * | " < > and each control character (NUL,
// an inner line feed …) becomes "-", and an empty result is "Chat". A stem
// longer than maxBytes is cut at a character boundary, so that a long title
// still gives names the file system accepts. Everything else, emoji and
// other scripts included, is kept byte for byte.
std::string sanitizedFileStem(std::string_view title, std::size_t maxBytes = text::kUnlimitedBytes);

}  // namespace vibeloom::inline storypack
