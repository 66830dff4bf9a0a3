#pragma once
// Whether the tables a reader relies on are plain stored tables. A hostile
// file can declare one as a view over an endless query, as a virtual table,
// or give it generated or hidden columns whose every read builds values of
// any size: reading such a table costs without bound, so it is refused
// before any statement runs.
#include <initializer_list>
#include <optional>
#include <string>

#include "sqlite/sqlite_handles.h"

namespace vibeloom::inline sqlite {

// The first problem found, worded to follow "<file> is not a <kind>: ", such
// as "message is not a table" or "chat.display_name is a generated column";
// nothing when every table is plain or absent (a missing table fails the
// reader's own statement). `tables` are the reader's own constant names.
// A check that cannot run (the database still locked after the busy
// timeout, a damaged schema) throws DomainError(onFailure,
// sqlite::readingErrorMessage), since a skipped check would let any table
// through.
std::optional<std::string> untrustedTableProblem(const Connection& connection,
                                                 std::initializer_list<const char*> tables,
                                                 ErrorCode onFailure = ErrorCode::unreported);

}  // namespace vibeloom::inline sqlite
