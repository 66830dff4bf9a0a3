#pragma once
// The Messages database layout as macOS writes it (the tables this program
// reads plus a realistic set of the columns it ignores), for generated
// histories and test fixtures.
#include <sqlite3.h>

#include <string>

namespace vibeloom::history {

enum class SchemaStrictness {
    // NOT NULL and UNIQUE constraints as on a Mac.
    AsOnMac,
    // Constraints on handle.id, message.guid and chat.guid dropped so tests
    // can store the NULLs that the readers must survive.
    Relaxed,
};

std::string chatDbSchemaSql(SchemaStrictness strictness);

// Creates the schema on an open, empty database; throws std::runtime_error.
void createChatDbSchema(sqlite3* db, SchemaStrictness strictness);

// Recently Deleted (macOS 13 and later): a deleted message leaves
// chat_message_join for this table, where it stays up to 30 days.
inline constexpr const char* kRecentlyDeletedSchemaSql =
    "CREATE TABLE chat_recoverable_message_join (chat_id INTEGER REFERENCES chat (ROWID) ON DELETE"
    " CASCADE, message_id INTEGER REFERENCES message (ROWID) ON DELETE CASCADE, delete_date"
    " INTEGER, ck_sync_state INTEGER DEFAULT 0, PRIMARY KEY (chat_id, message_id),"
    " CHECK (delete_date != 0));\n";

}  // namespace vibeloom::history
