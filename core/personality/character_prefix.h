#pragma once
// Cutting a text after a number of user-perceived characters (extended
// grapheme clusters), so that a cut never splits an emoji or an accent.
#include <cstddef>
#include <string_view>

namespace vibeloom::personality {

// The first `characters` characters of text (all of it when shorter), as a
// view into text. Thread-safe.
std::string_view firstCharacters(std::string_view text, std::size_t characters);

}  // namespace vibeloom::personality
