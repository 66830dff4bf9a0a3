#pragma once
// Message text kept only in message.attributedBody, an NSAttributedString in
// Apple's "streamtyped" archive, as recent macOS versions write it.
#include <optional>
#include <string>
#include <string_view>

#include "sqlite/sqlite_handles.h"

namespace vibeloom::inline store {

// The archived string's UTF-8 text (invalid sequences as U+FFFD), or nothing
// when the blob holds no NSString, its preamble is not the expected one, or
// its length runs past the blob. Never reads outside the blob.
std::optional<std::string> decodeAttributedBodyText(std::string_view blob);

// text when it is neither NULL nor empty, else the decoded body, else nothing.
std::optional<std::string> effectiveMessageText(const std::optional<std::string_view>& text,
                                                std::string_view attributedBody);

// Registers message_text(text, attributedBody) on the connection: the
// effective text as an SQL value (NULL when there is none).
void registerMessageTextFunction(const Connection& connection);

// Whether this history's message table has an attributedBody column (very old
// ones do not); statements then read m.text alone.
bool hasAttributedBodyColumn(const Connection& connection);

// "message_text(m.text, m.attributedBody)" or "m.text", for the connection's history.
std::string messageTextExpression(const Connection& connection, std::string_view alias = "m");

// The statement text with every alias.text read as the effective message text
// (and the function registered) when the history has attributedBody; the
// statement unchanged otherwise. Filters, counts and limits stay in SQL.
std::string readingEffectiveText(const Connection& connection, std::string_view sql,
                                 std::string_view alias = "m");

}  // namespace vibeloom::inline store
