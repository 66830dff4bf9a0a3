#pragma once
// Thin ICU helpers shared by every subsystem. All take and return UTF-8.
#include <cstdint>
#include <string>
#include <string_view>

namespace vibeloom::text {

// Valid UTF-8 with each invalid byte sequence replaced by U+FFFD.
std::string sanitizeUtf8(std::string_view bytes);

// Whether sanitizeUtf8 would return the bytes unchanged.
bool isWellFormedUtf8(std::string_view bytes);

// Whitespace as the design uses it: Unicode Zs, tab, and the newlines
// U+000A..U+000D, U+0085, U+2028, U+2029.
bool isWhitespaceOrNewline(char32_t c);

// Trims isWhitespaceOrNewline from both ends.
std::string trimWhitespaceAndNewlines(std::string_view s);

// Case- and diacritic-insensitive folding (É -> e), then lowercased.
std::string foldForSearch(std::string_view s);

// Lowercase under the root locale (no Turkish dotless-i surprises).
std::string lowercase(std::string_view s);

// -1, 0, 1: ordering under the current locale, case ignored, diacritics counted.
int localizedCaseInsensitiveCompare(std::string_view a, std::string_view b);

// Does haystack contain needle, case ignored under the current locale, diacritics counted.
bool localizedCaseInsensitiveContains(std::string_view haystack, std::string_view needle);

// Decodes UTF-8 into code points (invalid sequences become U+FFFD).
std::u32string toCodePoints(std::string_view s);
std::string fromCodePoints(std::u32string_view s);
void appendCodePoint(std::string& out, char32_t c);

}  // namespace vibeloom::text
