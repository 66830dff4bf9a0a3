/*
 * Wraps an SQLite connection and its prepared statements so that handles are released
 * automatically and failed calls throw. A connection prepares a statement; the caller then binds
 * values and calls run for each row, or calls step and reads columns until it returns false.
 * Statements point back to their connection for error messages, so it must outlive their use.
 */
#include "sqlite_writer.h"

#include <stdexcept>

namespace vibeloom::history {

WriteConnection::WriteConnection(const std::filesystem::path& path) {
    sqlite3* raw = nullptr;
    // NOMUTEX turns off SQLite's own locking for this connection, so it and its statements must
    // not be used by two threads at once.
    const int rc =
        sqlite3_open_v2(path.c_str(), &raw,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    // Done before the result is checked, because SQLite usually supplies a handle even when
    // opening fails. It is needed for the error message and must still be closed.
    db_.reset(raw);
    if (rc != SQLITE_OK) {
        fail("cannot open " + path.string());
    }
}

void WriteConnection::fail(std::string_view what) const {
    std::string message(what);
    if (db_) {
        message += ": ";
        message += sqlite3_errmsg(db_.get());
    }
    throw std::runtime_error(message);
}

void WriteConnection::exec(const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_.get(), sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = error ? error : sqlite3_errmsg(db_.get());
        // The message was copied first, as this frees SQLite's buffer; a null pointer is accepted.
        sqlite3_free(error);
        throw std::runtime_error(message + " (in: " + sql.substr(0, 80) + ")");
    }
}

WriteStatement WriteConnection::prepare(std::string_view sql) {
    sqlite3_stmt* statement = nullptr;
    // The length is passed along, so sql needs no terminating zero. Only the first statement in
    // the text is compiled.
    if (sqlite3_prepare_v2(db_.get(), sql.data(), static_cast<int>(sql.size()), &statement,
                           nullptr) != SQLITE_OK) {
        fail("cannot prepare statement");
    }
    return WriteStatement(*this, statement);
}

void WriteStatement::check(int rc) const {
    if (rc != SQLITE_OK) {
        connection_->fail("cannot bind value");
    }
}

WriteStatement& WriteStatement::bind(int position, int64_t value) {
    check(sqlite3_bind_int64(statement_.get(), position, value));
    return *this;
}

WriteStatement& WriteStatement::bind(int position, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the text at once, so a temporary may be bound.
    check(sqlite3_bind_text64(statement_.get(), position, text.data(), text.size(),
                              SQLITE_TRANSIENT, SQLITE_UTF8));
    return *this;
}

WriteStatement& WriteStatement::bind(int position, const std::optional<std::string>& text) {
    return text ? bind(position, std::string_view(*text)) : bindNull(position);
}

WriteStatement& WriteStatement::bindNull(int position) {
    check(sqlite3_bind_null(statement_.get(), position));
    return *this;
}

WriteStatement& WriteStatement::bindBlob(int position, std::string_view bytes) {
    check(sqlite3_bind_blob64(statement_.get(), position, bytes.data(), bytes.size(),
                              SQLITE_TRANSIENT));
    return *this;
}

// Slot 0 goes to parameter 1, as SQLite counts from 1. Text and blobs are bound without a copy and
// read straight from the row's buffers. A row with more slots than the statement has parameters
// throws.
WriteStatement& WriteStatement::bind(const RowValues& row) {
    int position = 0;
    for (const RowValues::Slot& slot : row.slots_) {
        ++position;
        switch (slot.kind) {
            case RowValues::Kind::Null:
                bindNull(position);
                break;
            case RowValues::Kind::Integer:
                bind(position, slot.number);
                break;
            case RowValues::Kind::Text:
                check(sqlite3_bind_text64(statement_.get(), position, slot.bytes.data(),
                                          slot.bytes.size(), SQLITE_STATIC, SQLITE_UTF8));
                break;
            case RowValues::Kind::Blob:
                check(sqlite3_bind_blob64(statement_.get(), position, slot.bytes.data(),
                                          slot.bytes.size(), SQLITE_STATIC));
                break;
        }
    }
    return *this;
}

void WriteStatement::run() {
    const int rc = sqlite3_step(statement_.get());
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
        // Copied before the reset, which may change the connection's error state. Resetting here
        // lets the statement be used again after the exception.
        const std::string message =
            std::string("cannot write row: ") + sqlite3_errmsg(connection_->get());
        sqlite3_reset(statement_.get());
        throw std::runtime_error(message);
    }
    sqlite3_reset(statement_.get());
    // Optional columns are bound only when set; stale values must not leak
    // into the next row.
    sqlite3_clear_bindings(statement_.get());
}

// Unlike run, this neither resets nor clears bindings, so the current row stays readable until the
// next call.
bool WriteStatement::step() {
    const int rc = sqlite3_step(statement_.get());
    if (rc == SQLITE_ROW) {
        return true;
    }
    if (rc != SQLITE_DONE) {
        connection_->fail("cannot read row");
    }
    return false;
}

std::optional<std::string> WriteStatement::columnText(int column) const {
    const auto* text = sqlite3_column_text(statement_.get(), column);
    if (!text) {
        return std::nullopt;
    }
    // Copies the text because SQLite's pointer is valid only until the next step or reset. The
    // byte count, asked for after the text conversion, preserves embedded zeros.
    return std::string(reinterpret_cast<const char*>(text),
                       static_cast<size_t>(sqlite3_column_bytes(statement_.get(), column)));
}

}  // namespace vibeloom::history
