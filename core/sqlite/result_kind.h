#pragma once
// The kind of failure an SQLite result code stands for.
#include <sqlite3.h>

#include "errors/error_kind.h"

namespace vibeloom::inline sqlite {

// `db` is the connection that failed, or nullptr when there is none; a file
// that cannot be opened is told apart by the system's own errno, which
// SQLite keeps on the connection.
ErrorKind resultKind(sqlite3* db, int resultCode);

}  // namespace vibeloom::inline sqlite
