#include "store/message_row_filter.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <unordered_set>

namespace vibeloom::inline store {
namespace {

std::string lowercase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Lowercased column names of a table; empty when it does not exist.
std::unordered_set<std::string> columnsOf(const Connection& connection, const char* pragma) {
    std::unordered_set<std::string> columns;
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(connection.get(), pragma, -1, &raw, nullptr) != SQLITE_OK) {
        sqlite3_finalize(raw);
        return columns;
    }
    Statement statement = Statement::adopt(raw, ErrorCode::unreported);
    while (sqlite3_step(statement.get()) == SQLITE_ROW)
        columns.insert(lowercase(statement.columnText(1)));
    return columns;
}

// An empty Recently Deleted (the usual case) costs the statements nothing.
bool hasRows(const Connection& connection, const char* sql) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(connection.get(), sql, -1, &raw, nullptr) != SQLITE_OK) {
        sqlite3_finalize(raw);
        return true;  // unknown: keep the condition
    }
    Statement statement = Statement::adopt(raw, ErrorCode::unreported);
    return sqlite3_step(statement.get()) != SQLITE_DONE;
}

}  // namespace

MessageRowFilter::MessageRowFilter(const Connection& connection) {
    const auto message = columnsOf(connection, "PRAGMA table_xinfo('message')");
    itemType_ = message.contains("item_type");
    attributedBody_ = message.contains("attributedbody");
    cacheHasAttachments_ = message.contains("cache_has_attachments");
    dateEdited_ = message.contains("date_edited");
    dateRetracted_ = message.contains("date_retracted");
    recoverableJoin_ = columnsOf(connection, "PRAGMA table_xinfo('chat_recoverable_message_join')")
                           .contains("message_id") &&
                       hasRows(connection, "SELECT 1 FROM chat_recoverable_message_join LIMIT 1");
}

std::string MessageRowFilter::condition(std::string_view alias) const {
    const std::string a(alias);
    std::string sql;
    if (itemType_)
        sql += "\n  AND IFNULL(" + a + ".item_type, 0) = 0";
    if (dateEdited_ || dateRetracted_) {
        std::string changed;
        if (dateEdited_)
            changed = "IFNULL(" + a + ".date_edited, 0) != 0";
        if (dateRetracted_)
            changed +=
                (changed.empty() ? "" : " OR ") + ("IFNULL(" + a + ".date_retracted, 0) != 0");
        // Every term is true or false, never NULL, so their order is free: the
        // rare edit comes first, so that most rows skip the text, which may be
        // decoded from attributedBody.
        sql += "\n  AND NOT ((" + changed + ")";
        if (attributedBody_)
            sql += " AND " + a + ".attributedBody IS NULL";
        if (cacheHasAttachments_)
            sql += " AND IFNULL(" + a + ".cache_has_attachments, 0) = 0";
        sql += " AND IFNULL(" + a + ".text, '') = '')";
    }
    if (recoverableJoin_) {
        sql += "\n  AND " + a +
               ".ROWID NOT IN (SELECT message_id FROM chat_recoverable_message_join"
               " WHERE message_id IS NOT NULL)";
    }
    return sql;
}

std::string MessageRowFilter::statement(std::string_view sql, std::string_view alias) const {
    const std::string anchor = std::string(alias) + ".associated_message_guid IS ";
    const size_t found = sql.find(anchor);
    if (found == std::string_view::npos)
        throw std::invalid_argument("Statement has no message row condition to extend");
    const size_t end = sql.find_first_of("\n;", found);
    const size_t at = end == std::string_view::npos ? sql.size() : end;
    std::string text(sql);
    text.insert(at, condition(alias));
    return text;
}

}  // namespace vibeloom::inline store
