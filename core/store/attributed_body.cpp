/*
 * Lets SQL statements read message text that may sit only in an archived body.
 * readingEffectiveText registers message_text on the connection and rewrites alias.text into calls
 * to it; SQLite then runs messageTextFunction, which returns the stored text or has the blob
 * decoded. The decoder looks for the class marker, checks the preamble, reads a length of variable
 * width and copies that many bytes.
 */
#include "store/attributed_body.h"

#include <cctype>
#include <cstdint>

#include "text/unicode_text.h"

namespace vibeloom::inline store {
namespace {

constexpr std::string_view kStringClassMarker = "NSString";
constexpr size_t kPreambleLength = 5;

struct LengthField {
    uint64_t value;
    size_t width;
};

// A tag below 0x81 is the length itself, 0x81 announces two little-endian bytes and 0x82 four. The
// bytes 81 2C 01 give 0x2C | (0x01 << 8) = 300 with width 3. Another tag, or a field cut short by
// the end of the blob, gives nothing.
std::optional<LengthField> readLength(std::string_view blob, size_t at) {
    if (at >= blob.size())
        return std::nullopt;
    const auto byte = [&](size_t i) {
        // The step through unsigned char keeps bytes from 0x80 up from being sign-extended where
        // char is signed.
        return static_cast<uint64_t>(static_cast<unsigned char>(blob[at + i]));
    };
    const uint64_t tag = byte(0);
    if (tag < 0x81)
        return LengthField{tag, 1};
    if (tag == 0x81) {
        if (blob.size() - at < 3)
            return std::nullopt;
        return LengthField{byte(1) | (byte(2) << 8), 3};
    }
    if (tag == 0x82) {
        if (blob.size() - at < 5)
            return std::nullopt;
        return LengthField{byte(1) | (byte(2) << 8) | (byte(3) << 16) | (byte(4) << 24), 5};
    }
    return std::nullopt;
}

void messageTextFunction(sqlite3_context* context, int, sqlite3_value** values) {
    std::optional<std::string_view> text;
    if (sqlite3_value_type(values[0]) != SQLITE_NULL) {
        // The text is fetched before its size because this call may convert the value, and the
        // byte count must describe the converted form.
        const auto* raw = sqlite3_value_text(values[0]);
        const int bytes = sqlite3_value_bytes(values[0]);
        if (raw)
            text = std::string_view(reinterpret_cast<const char*>(raw), static_cast<size_t>(bytes));
    }
    if (text && !text->empty()) {
        sqlite3_result_value(context, values[0]);
        return;
    }
    std::string_view body;
    // A body that is NULL or no blob leaves the view empty; the decoder then finds no marker and
    // the SQL result is NULL.
    if (sqlite3_value_type(values[1]) == SQLITE_BLOB) {
        const void* raw = sqlite3_value_blob(values[1]);
        const int bytes = sqlite3_value_bytes(values[1]);
        if (raw)
            body = std::string_view(static_cast<const char*>(raw), static_cast<size_t>(bytes));
    }
    std::optional<std::string> decoded = decodeAttributedBodyText(body);
    if (decoded) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because decoded is
        // destroyed on return.
        sqlite3_result_text(context, decoded->data(), static_cast<int>(decoded->size()),
                            SQLITE_TRANSIENT);
    } else {
        sqlite3_result_null(context);
    }
}

}  // namespace

std::optional<std::string> decodeAttributedBodyText(std::string_view blob) {
    const size_t marker = blob.find(kStringClassMarker);
    if (marker == std::string_view::npos)
        return std::nullopt;
    const size_t preambleStart = marker + kStringClassMarker.size();
    if (blob.size() - preambleStart < kPreambleLength)
        return std::nullopt;
    // Of the five preamble bytes only the last is compared; the other four may hold anything.
    if (blob[preambleStart + kPreambleLength - 1] != '+')
        return std::nullopt;
    const size_t lengthAt = preambleStart + kPreambleLength;
    const std::optional<LengthField> length = readLength(blob, lengthAt);
    if (!length)
        return std::nullopt;
    const size_t textAt = lengthAt + length->width;
    // Comparing with the remaining size avoids a sum that could overflow. The subtraction cannot
    // wrap, since readLength succeeds only when its whole field lies inside the blob.
    if (length->value > blob.size() - textAt)
        return std::nullopt;
    return text::sanitizeUtf8(blob.substr(textAt, static_cast<size_t>(length->value)));
}

std::optional<std::string> effectiveMessageText(const std::optional<std::string_view>& text,
                                                std::string_view attributedBody) {
    if (text && !text->empty())
        return std::string(*text);
    return decodeAttributedBodyText(attributedBody);
}

void registerMessageTextFunction(const Connection& connection) {
    // DIRECTONLY bars calls from triggers and views, and DETERMINISTIC promises equal results for
    // equal arguments. Registering again on the same connection replaces the earlier definition.
    sqlite3_create_function_v2(connection.get(), "message_text", 2,
                               SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY, nullptr,
                               messageTextFunction, nullptr, nullptr, nullptr);
}

bool hasAttributedBodyColumn(const Connection& connection) {
    sqlite3_stmt* probe = nullptr;
    // Preparing compiles the statement without running it, so an unknown column shows up as an
    // error code here. Any other prepare failure also counts as no column.
    const int rc = sqlite3_prepare_v2(
        connection.get(), "SELECT attributedBody FROM message LIMIT 0", -1, &probe, nullptr);
    sqlite3_finalize(probe);
    return rc == SQLITE_OK;
}

std::string messageTextExpression(const Connection& connection, std::string_view alias) {
    const std::string a(alias);
    if (!hasAttributedBodyColumn(connection))
        return a + ".text";
    return "message_text(" + a + ".text, " + a + ".attributedBody)";
}

std::string readingEffectiveText(const Connection& connection, std::string_view sql,
                                 std::string_view alias) {
    if (!hasAttributedBodyColumn(connection))
        return std::string(sql);
    registerMessageTextFunction(connection);
    const std::string column = std::string(alias) + ".text";
    const std::string replacement = messageTextExpression(connection, alias);
    const auto isIdentifier = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
    };
    std::string out;
    size_t at = 0;
    while (true) {
        const size_t found = sql.find(column, at);
        if (found == std::string_view::npos)
            break;
        const size_t end = found + column.size();
        // With alias m, the m.text in "LENGTH(m.text)" is replaced, while "am.text", "m.text_id"
        // and "main.m.text" are copied as they are.
        const bool standalone =
            (found == 0 || (!isIdentifier(sql[found - 1]) && sql[found - 1] != '.')) &&
            (end == sql.size() || !isIdentifier(sql[end]));
        out.append(sql.substr(at, found - at));
        out.append(standalone ? replacement : column);
        // The search resumes after the match in the source statement, so the replacement, which
        // contains alias.text itself, is not expanded again.
        at = end;
    }
    out.append(sql.substr(at));
    return out;
}

}  // namespace vibeloom::inline store
