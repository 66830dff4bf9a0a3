/*
 * Reads a text column as valid UTF-8, copying only when the bytes need repair; a NULL column gives
 * nullopt.
 */
#include "stats/column_text.h"

#include <unicode/utf8.h>

#include "text/unicode_text.h"

namespace vibeloom {
namespace {

bool isWellFormedUtf8(std::string_view text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t i = 0;
    while (i < length) {
        if (bytes[i] < 0x80) {
            ++i;
            continue;
        }
        UChar32 c;
        // U8_NEXT moves i past the sequence and sets c negative when it is ill-formed.
        U8_NEXT(bytes, i, length, c);
        if (c < 0)
            return false;
    }
    return true;
}

}  // namespace

std::optional<std::string_view> columnTextView(const Statement& statement, int column,
                                               std::string& scratch) {
    const unsigned char* raw = sqlite3_column_text(statement.get(), column);
    if (!raw)
        return std::nullopt;
    const auto size = static_cast<size_t>(sqlite3_column_bytes(statement.get(), column));
    const std::string_view text(reinterpret_cast<const char*>(raw), size);
    if (isWellFormedUtf8(text))
        return text;
    // The view returned from here points into scratch, so the caller must keep scratch alive and
    // unchanged; the one above points into SQLite's buffer, which the next step may release.
    scratch = text::sanitizeUtf8(text);
    return scratch;
}

}  // namespace vibeloom
