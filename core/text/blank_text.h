#pragma once
// "White space and line breaks" (what text::trimWhitespaceAndNewlines
// removes) measured without copying the text.
#include <string_view>

namespace vibeloom::text {

// True when text holds nothing but white space and line breaks.
bool isBlank(std::string_view text);

// text without white space and line breaks at either end, as a view into it.
std::string_view trimmedView(std::string_view text);

}  // namespace vibeloom::text
