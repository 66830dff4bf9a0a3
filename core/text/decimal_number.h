#pragma once
// Reading a decimal number written by a program (a lexicon's valence, a
// sentiment tag, an option): the same digits give the same value whatever the
// user's locale, and nothing but a plain decimal is taken.
#include <optional>
#include <string_view>

namespace vibeloom::text {

// "-12.5", "3", ".5", "1e-3": an optional "-", digits with at most one ".",
// an optional exponent, and nothing else (no "+", no spaces, no hexadecimal,
// infinity or NaN). The nearest double, or nullopt.
std::optional<double> parseDecimal(std::string_view text);

}  // namespace vibeloom::text
