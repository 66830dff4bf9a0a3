/*
 * Carries a query from SQL text to typed values, turning SQLite failures into DomainError on the
 * way. A statement is prepared, bound, stepped until it reports no more rows, and its columns are
 * read between steps. The error code given at prepare stays with the statement, so later bind and
 * step failures carry it too. Handles move by emptying the source, which leaves one owner to
 * release each of them.
 */
#include "sqlite/sqlite_handles.h"

#include "errors/domain_error.h"
#include "sqlite/reading_limits.h"
#include "sqlite/result_kind.h"
#include "text/unicode_text.h"

namespace vibeloom::inline sqlite {

Connection& Connection::operator=(Connection&& other) noexcept {
    if (this != &other) {
        // The handle held so far is released before the new one is taken, or it would leak; the
        // self-check above keeps a move onto itself from closing the connection it should keep.
        close();
        db_ = other.db_;
        other.db_ = nullptr;
    }
    return *this;
}

void Connection::close() noexcept {
    if (db_) {
        // close_v2 defers the close until any forgotten statement is finalized.
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
}

std::string Connection::errorMessage() const {
    const char* message = db_ ? sqlite3_errmsg(db_) : nullptr;
    return message ? std::string(message) : std::string();
}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        finalize();
        stmt_ = other.stmt_;
        errorCode_ = other.errorCode_;
        other.stmt_ = nullptr;
    }
    return *this;
}

void Statement::finalize() noexcept {
    if (stmt_) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
    }
}

Statement Statement::prepare(const Connection& connection, std::string_view sql,
                             ErrorCode errorCode) {
    sqlite3_stmt* stmt = nullptr;
    // The copy supplies the terminating NUL that the length -1 below relies on; a string_view need
    // not end in one.
    const std::string text(sql);
    const int rc = sqlite3_prepare_v2(connection.get(), text.c_str(), -1, &stmt, nullptr);
    if (rc != SQLITE_OK || stmt == nullptr) {
        if (stmt)
            sqlite3_finalize(stmt);
        // SQLite reports success with no statement when the text is empty or only a comment.
        // Caught here, this cannot pass for a query without rows.
        if (rc == SQLITE_OK)
            throw DomainError(errorCode, ErrorKind::other, "Empty statement");
        throw DomainError(errorCode, resultKind(connection.get(), rc),
                          sqlite::readingErrorMessage(connection.get(), rc));
    }
    return Statement(stmt, errorCode);
}

void Statement::bindInt(int position, int32_t value) {
    checkBind(sqlite3_bind_int(stmt_, position, value));
}

void Statement::bindInt64(int position, int64_t value) {
    checkBind(sqlite3_bind_int64(stmt_, position, static_cast<sqlite3_int64>(value)));
}

void Statement::checkBind(int rc) const {
    if (rc == SQLITE_OK)
        return;
    // A parameter left unbound reads as NULL: the query would quietly match nothing.
    if (!stmt_)
        throw DomainError(errorCode_, ErrorKind::other, "No statement to bind a value to");
    sqlite3* db = sqlite3_db_handle(stmt_);
    const char* message = sqlite3_errmsg(db);
    throw DomainError(
        errorCode_, resultKind(db, rc),
        rc == SQLITE_RANGE || !message ? std::string(sqlite3_errstr(rc)) : std::string(message));
}

bool Statement::step() {
    // A default-constructed, moved-from or finalized Statement reads as having no rows, whereas
    // binding to one throws.
    if (!stmt_)
        return false;
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    sqlite3* db = sqlite3_db_handle(stmt_);
    throw DomainError(errorCode_, resultKind(db, rc), sqlite::readingErrorMessage(db, rc));
}

int32_t Statement::columnInt(int column) const noexcept {
    return sqlite3_column_int(stmt_, column);
}

int64_t Statement::columnInt64(int column) const noexcept {
    return static_cast<int64_t>(sqlite3_column_int64(stmt_, column));
}

bool Statement::columnIsNull(int column) const noexcept {
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

std::string Statement::columnText(int column) const {
    // Merges NULL with empty text; callers that must tell them apart use columnOptionalText.
    return columnOptionalText(column).value_or(std::string());
}

std::optional<std::string> Statement::columnOptionalText(int column) const {
    const unsigned char* raw = sqlite3_column_text(stmt_, column);
    if (!raw)
        return std::nullopt;
    // Asked after sqlite3_column_text, which may convert the value, so the count is that of the
    // UTF-8 form. Using it also keeps text beyond an embedded NUL.
    const int bytes = sqlite3_column_bytes(stmt_, column);
    return text::sanitizeUtf8(
        std::string_view(reinterpret_cast<const char*>(raw), static_cast<size_t>(bytes)));
}

std::optional<std::string_view> Statement::columnTextView(int column, std::string& scratch) const {
    const unsigned char* raw = sqlite3_column_text(stmt_, column);
    if (!raw)
        return std::nullopt;
    const auto size = static_cast<size_t>(sqlite3_column_bytes(stmt_, column));
    const std::string_view text(reinterpret_cast<const char*>(raw), size);
    if (text::isWellFormedUtf8(text))
        return text;
    // The view now depends on scratch, so reusing the same scratch for a second column can
    // invalidate the first view.
    scratch = text::sanitizeUtf8(text);
    return scratch;
}

}  // namespace vibeloom::inline sqlite
