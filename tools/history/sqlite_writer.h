#pragma once
// Minimal owning wrappers for writing SQLite files; every failure throws
// std::runtime_error with SQLite's message.
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vibeloom::history {

class WriteStatement;
class RowValues;

class WriteConnection {
  public:
    // Opens (creating if needed) a database for writing.
    explicit WriteConnection(const std::filesystem::path& path);
    // Statements keep a pointer back to their connection.
    WriteConnection(WriteConnection&&) = delete;
    WriteConnection& operator=(WriteConnection&&) = delete;

    sqlite3* get() const noexcept { return db_.get(); }
    void exec(const std::string& sql);
    WriteStatement prepare(std::string_view sql);
    [[noreturn]] void fail(std::string_view what) const;

  private:
    struct Closer {
        void operator()(sqlite3* db) const noexcept { sqlite3_close_v2(db); }
    };
    std::unique_ptr<sqlite3, Closer> db_;
};

class WriteStatement {
  public:
    WriteStatement(const WriteConnection& connection, sqlite3_stmt* statement)
        : connection_(&connection), statement_(statement) {}

    WriteStatement& bind(int position, int64_t value);
    WriteStatement& bind(int position, std::string_view text);
    WriteStatement& bind(int position, const std::string& text) {
        return bind(position, std::string_view(text));
    }
    WriteStatement& bind(int position, const std::optional<std::string>& text);
    WriteStatement& bindNull(int position);
    WriteStatement& bindBlob(int position, std::string_view bytes);

    // Binds every value of the row; the row must stay unchanged until run().
    WriteStatement& bind(const RowValues& row);

    // Runs the statement to completion, then resets it and clears bindings.
    void run();
    // Steps once; true while a row is available.
    bool step();
    int64_t columnInt64(int column) const { return sqlite3_column_int64(statement_.get(), column); }
    std::optional<std::string> columnText(int column) const;

  private:
    void check(int rc) const;
    struct Finalizer {
        void operator()(sqlite3_stmt* statement) const noexcept { sqlite3_finalize(statement); }
    };
    const WriteConnection* connection_;
    std::unique_ptr<sqlite3_stmt, Finalizer> statement_;
};

// The parameter values of one INSERT, filled on one thread and bound on
// another. Slots keep their buffers between rows, so reuse costs no
// allocation once the strings have grown.
class RowValues {
  public:
    explicit RowValues(int parameters) : slots_(static_cast<size_t>(parameters)) {}

    // All parameters NULL again.
    void clear() {
        for (Slot& slot : slots_) {
            slot.kind = Kind::Null;
        }
    }
    RowValues& bind(int position, int64_t value) {
        Slot& s = slot(position);
        s.kind = Kind::Integer;
        s.number = value;
        return *this;
    }
    RowValues& bind(int position, std::string_view text) {
        return store(position, Kind::Text, text);
    }
    RowValues& bind(int position, const std::string& text) {
        return bind(position, std::string_view(text));
    }
    RowValues& bind(int position, const std::optional<std::string>& text) {
        return text ? bind(position, std::string_view(*text)) : bindNull(position);
    }
    RowValues& bindNull(int position) {
        slot(position).kind = Kind::Null;
        return *this;
    }
    RowValues& bindBlob(int position, std::string_view bytes) {
        return store(position, Kind::Blob, bytes);
    }

  private:
    friend class WriteStatement;
    enum class Kind : uint8_t { Null, Integer, Text, Blob };
    struct Slot {
        Kind kind = Kind::Null;
        int64_t number = 0;
        std::string bytes;
    };
    Slot& slot(int position) { return slots_.at(static_cast<size_t>(position - 1)); }
    RowValues& store(int position, Kind kind, std::string_view bytes) {
        Slot& s = slot(position);
        s.kind = kind;
        s.bytes.assign(bytes);
        return *this;
    }
    std::vector<Slot> slots_;
};

}  // namespace vibeloom::history
