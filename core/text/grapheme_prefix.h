#pragma once
// Cutting a text after a number of user-perceived characters (extended
// grapheme clusters) and within a number of bytes, so a cut never splits an
// emoji or an accent and a cluster of endless combining marks still cannot
// make the result large.
#include <cstddef>
#include <limits>
#include <string_view>

namespace vibeloom::text {

inline constexpr std::size_t kUnlimitedBytes = std::numeric_limits<std::size_t>::max();

// The longest prefix of utf8 that ends on a cluster boundary and holds at most
// maxCharacters clusters and maxBytes bytes, as a view into utf8. A first
// cluster longer than maxBytes gives an empty prefix. Invalid UTF-8 counts
// one character per bad sequence. Thread-safe.
std::string_view graphemePrefix(std::string_view utf8, std::size_t maxCharacters,
                                std::size_t maxBytes = kUnlimitedBytes);

}  // namespace vibeloom::text
