#pragma once
// Owning wrappers over the SQLite C API: a connection is closed and a
// statement finalized on every path, including unwinding.
#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "errors/error_code.h"

namespace vibeloom::inline sqlite {

class Connection {
  public:
    Connection() = default;
    explicit Connection(sqlite3* db) noexcept : db_(db) {}
    Connection(Connection&& other) noexcept : db_(other.db_) { other.db_ = nullptr; }
    Connection& operator=(Connection&& other) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { close(); }

    sqlite3* get() const noexcept { return db_; }
    explicit operator bool() const noexcept { return db_ != nullptr; }
    void close() noexcept;
    std::string errorMessage() const;

  private:
    sqlite3* db_ = nullptr;
};

class Statement {
  public:
    Statement() = default;
    Statement(Statement&& other) noexcept : stmt_(other.stmt_), errorCode_(other.errorCode_) {
        other.stmt_ = nullptr;
    }
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { finalize(); }

    // Prepares sql on the connection; on failure throws DomainError(errorCode,
    // sqlite::resultKind, sqlite::readingErrorMessage), the message being
    // sqlite3_errmsg but for the reading limits' own words. The caller's
    // Connection closes as the error unwinds.
    static Statement prepare(const Connection& connection, std::string_view sql,
                             ErrorCode errorCode);
    // Takes ownership of an already prepared statement.
    static Statement adopt(sqlite3_stmt* stmt, ErrorCode errorCode) noexcept {
        return Statement(stmt, errorCode);
    }

    // Throw DomainError(errorCode, …) when the value cannot be bound (a
    // position the statement does not have, a statement already stepped).
    void bindInt(int position, int32_t value);
    void bindInt64(int position, int64_t value);

    // True while a row is available, false when done. Any other result (a
    // database still locked after the busy timeout, a corrupt page, an I/O
    // error, a file that is not a database, a reading limit) throws
    // DomainError(errorCode, sqlite::readingErrorMessage): a locked or
    // damaged history must never look like a short one.
    bool step();

    int32_t columnInt(int column) const noexcept;
    int64_t columnInt64(int column) const noexcept;
    bool columnIsNull(int column) const noexcept;
    // UTF-8 with invalid sequences replaced by U+FFFD; NULL reads as "".
    std::string columnText(int column) const;
    std::optional<std::string> columnOptionalText(int column) const;
    // The same text without a copy per value, valid until the statement
    // steps again; nullopt for NULL. Ill-formed UTF-8 is replaced into
    // `scratch` (and the view points there).
    std::optional<std::string_view> columnTextView(int column, std::string& scratch) const;

    sqlite3_stmt* get() const noexcept { return stmt_; }
    void finalize() noexcept;

  private:
    void checkBind(int rc) const;
    Statement(sqlite3_stmt* stmt, ErrorCode errorCode) noexcept
        : stmt_(stmt), errorCode_(errorCode) {}
    sqlite3_stmt* stmt_ = nullptr;
    ErrorCode errorCode_ = ErrorCode::unreported;
};

}  // namespace vibeloom::inline sqlite
