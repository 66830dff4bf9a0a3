#pragma once
// The most of one message's text that the personality features read. Far
// above real messages, it stops one pasted file from turning into a request
// of hundreds of megabytes (or hours of scoring), whichever prompt the text
// would reach.
#include <cstddef>
#include <string>

namespace vibeloom::inline store {

inline constexpr std::size_t kMessageTextCharacters = 20'000;
// As many bytes as 20,000 code points can take, so clusters of endless
// combining marks cannot stretch the limit.
inline constexpr std::size_t kMessageTextBytes = 4 * kMessageTextCharacters;

// Cuts text in place after kMessageTextCharacters user-perceived characters
// or kMessageTextBytes bytes, whichever comes first, never inside a
// character. Shorter texts are left untouched.
void cutToMessageTextLimit(std::string& text);

}  // namespace vibeloom::inline store
