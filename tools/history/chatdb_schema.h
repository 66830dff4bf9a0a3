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

}  // namespace vibeloom::history
