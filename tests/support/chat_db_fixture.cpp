/*
 * Creates temporary folders and fills SQLite files with chat rows for tests. A method that inserts
 * a row prepares a statement through Stmt, binds its values and steps it once; the row ids
 * returned for handles, chats and messages are passed to later calls to link the rows. Generated
 * guids and dates come from counters in the fixture object, so they depend on the order of calls
 * and repeat from run to run. Failed inserts are thrown as exceptions. The connection stays open
 * until close() or the destructor.
 */
#include "support/chat_db_fixture.h"

#include <unistd.h>

#include <random>
#include <stdexcept>

#include "chatdb_schema.h"

namespace vibeloom::testing {
namespace {

// Owns one prepared statement for a single use. It is finalized even when run() throws, which
// matters because sqlite3_close refuses to close a connection that still has statements.
class Stmt {
  public:
    Stmt(sqlite3* db, const std::string& sql) {
        // A throw here skips the destructor, but nothing leaks: SQLite leaves the statement null
        // when preparing fails.
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt_, nullptr) != SQLITE_OK) {
            throw std::runtime_error(std::string("fixture prepare: ") + sqlite3_errmsg(db));
        }
    }
    ~Stmt() { sqlite3_finalize(stmt_); }
    sqlite3_stmt* get() const { return stmt_; }
    // nullopt becomes SQL NULL, while an empty string stays empty text. Passing the size keeps NUL
    // bytes inside the value, and SQLITE_TRANSIENT makes SQLite copy it, so callers may pass
    // temporaries.
    void text(int i, const std::optional<std::string>& v) {
        if (v)
            sqlite3_bind_text(stmt_, i, v->data(), static_cast<int>(v->size()), SQLITE_TRANSIENT);
        else
            sqlite3_bind_null(stmt_, i);
    }
    void blob(int i, const std::optional<std::string>& v) {
        if (v)
            sqlite3_bind_blob(stmt_, i, v->data(), static_cast<int>(v->size()), SQLITE_TRANSIENT);
        else
            sqlite3_bind_null(stmt_, i);
    }
    void integer(int i, int64_t v) { sqlite3_bind_int64(stmt_, i, v); }
    // Meant for statements that return no rows. A SELECT would give SQLITE_ROW and throw, so
    // guidOf steps its statement through get().
    void run(sqlite3* db) {
        if (sqlite3_step(stmt_) != SQLITE_DONE) {
            throw std::runtime_error(std::string("fixture step: ") + sqlite3_errmsg(db));
        }
    }

  private:
    sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace

TempDir::TempDir() {
    std::random_device device;
    const auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate =
            base / ("vibeloom-test-" + std::to_string(getpid()) + "-" + std::to_string(device()));
        // create_directory returns false for a folder that already exists, so true means this
        // object made it and may delete it later. Otherwise another random number is tried.
        if (std::filesystem::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary directory");
}

TempDir::~TempDir() {
    std::error_code ec;
    // A test may have taken away its own rights to the folder, which would stop the removal. The
    // error code overloads keep both calls from throwing file system errors out of the destructor.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(path_, ec);
}

ChatDbFixture::ChatDbFixture(const std::filesystem::path& dir, std::string fileName)
    : path_(dir / fileName) {
    // An existing file is opened, not replaced, so a second database in the same folder should get
    // its own fileName.
    if (sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        throw std::runtime_error("fixture open failed");
    }
    history::createChatDbSchema(db_, history::SchemaStrictness::Relaxed);
}

ChatDbFixture::~ChatDbFixture() {
    close();
}

// May be called more than once: the pointer is cleared, so the destructor does nothing after an
// explicit close.
void ChatDbFixture::close() {
    if (db_) {
        sqlite3_close(db_);
        db_ = nullptr;
    }
}

void ChatDbFixture::exec(const std::string& sql) const {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        // The message belongs to SQLite, so it is copied before being freed and then thrown.
        std::string message = error ? error : "exec failed";
        sqlite3_free(error);
        throw std::runtime_error("fixture exec: " + message);
    }
}

int64_t ChatDbFixture::addHandle(std::optional<std::string> id, std::string service) {
    Stmt s(
        db_,
        "INSERT INTO handle (id, country, service, uncanonicalized_id) VALUES (?, 'us', ?, NULL)");
    s.text(1, id);
    s.text(2, service);
    s.run(db_);
    return sqlite3_last_insert_rowid(db_);
}

int64_t ChatDbFixture::addChat(std::optional<std::string> identifier,
                               std::optional<std::string> displayName, int style) {
    Stmt s(db_,
           "INSERT INTO chat (guid, style, state, chat_identifier, service_name, display_name) "
           "VALUES (?, ?, 3, ?, 'iMessage', ?)");
    // Chats and messages draw on one counter: after a first chat with "chat1", the next generated
    // message guid is "GUID-2".
    s.text(1, "iMessage;+;chat" + std::to_string(nextGuid_++));
    s.integer(2, style);
    s.text(3, identifier);
    s.text(4, displayName);
    s.run(db_);
    return sqlite3_last_insert_rowid(db_);
}

void ChatDbFixture::addParticipant(int64_t chatId, int64_t handleId) {
    Stmt s(db_, "INSERT INTO chat_handle_join (chat_id, handle_id) VALUES (?, ?)");
    s.integer(1, chatId);
    s.integer(2, handleId);
    s.run(db_);
}

int64_t ChatDbFixture::addMessage(const FixtureMessage& m) {
    Stmt s(db_,
           "INSERT INTO message (guid, text, handle_id, service, date, date_read, is_from_me, "
           "associated_message_guid, associated_message_type, attributedBody, is_finished) "
           "VALUES (?, ?, ?, 'iMessage', ?, 0, ?, ?, ?, ?, 1)");
    std::optional<std::string> guid = m.guid;
    // A given guid wins. Without one, a new guid is generated unless guidIsNull asks for a NULL
    // column.
    if (!guid && !m.guidIsNull)
        guid = "GUID-" + std::to_string(nextGuid_++);
    // Date 0 asks for the next automatic date. The counter moves first, so the first message gets
    // 700'000'001'000'000'000 and the next one 1'000'000'000 more. An explicit date leaves the
    // counter alone.
    const int64_t date = m.date != 0 ? m.date : (nextDate_ += 1'000'000'000);
    s.text(1, guid);
    s.text(2, m.text);
    s.integer(3, m.handleId);
    s.integer(4, date);
    s.integer(5, m.fromMe ? 1 : 0);
    s.text(6, m.associatedGuid);
    s.integer(7, m.associatedType);
    s.blob(8, m.attributedBody);
    s.run(db_);
    // Must be read before the join row is inserted, because that insert changes the last row id.
    const int64_t rowId = sqlite3_last_insert_rowid(db_);
    // Chat 0 leaves the message outside every chat. The join row repeats the date so that the two
    // tables agree.
    if (m.chatId != 0) {
        Stmt join(
            db_,
            "INSERT INTO chat_message_join (chat_id, message_id, message_date) VALUES (?, ?, ?)");
        join.integer(1, m.chatId);
        join.integer(2, rowId);
        join.integer(3, date);
        join.run(db_);
    }
    return rowId;
}

std::vector<int64_t> ChatDbFixture::addMessages(int64_t chatId, int64_t handleId, bool fromMe,
                                                int count, const std::string& text) {
    // The ids come back in insertion order, which is also date order. A count of zero gives an
    // empty list.
    std::vector<int64_t> ids;
    for (int i = 0; i < count; ++i) {
        FixtureMessage m;
        m.chatId = chatId;
        m.handleId = handleId;
        m.fromMe = fromMe;
        m.text = text;
        ids.push_back(addMessage(m));
    }
    return ids;
}

std::string ChatDbFixture::guidOf(int64_t messageRowId) const {
    Stmt s(db_, "SELECT guid FROM message WHERE ROWID = ?");
    s.integer(1, messageRowId);
    if (sqlite3_step(s.get()) != SQLITE_ROW)
        throw std::runtime_error("no such message");
    // The text belongs to the statement, and the returned string copies it before s is finalized.
    // A NULL guid comes back as an empty string.
    const unsigned char* text = sqlite3_column_text(s.get(), 0);
    return text ? reinterpret_cast<const char*>(text) : "";
}

}  // namespace vibeloom::testing
