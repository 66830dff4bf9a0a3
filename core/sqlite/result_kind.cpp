/*
 * Sorts an SQLite failure into the ErrorKind that Statement puts in its errors. A read-only
 * failure caused by a rollback journal is settled first, from the connection's extended code; the
 * rest is chosen by the primary code.
 */
#include "sqlite/result_kind.h"

#include <cerrno>

namespace vibeloom::inline sqlite {

ErrorKind resultKind(sqlite3* db, int resultCode) {
    // Prepares report only the primary code; the connection keeps the full one.
    if (db && (resultCode & 0xFF) == SQLITE_READONLY &&
        sqlite3_extended_errcode(db) == SQLITE_READONLY_ROLLBACK)
        return ErrorKind::damaged;  // an unfinished change: the copy was taken mid-write
    switch (resultCode & 0xFF) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return ErrorKind::lockedOrBusy;
        case SQLITE_CORRUPT:
            return ErrorKind::damaged;
        case SQLITE_NOTADB:
            return ErrorKind::notADatabase;
        case SQLITE_CANTOPEN: {
            // Without a connection the errno counts as 0, matches neither test below and ends as
            // notFound.
            const int error = db ? sqlite3_system_errno(db) : 0;
            if (error == EACCES || error == EPERM)
                return ErrorKind::permissionDenied;
            if (error == EISDIR)
                return ErrorKind::notADatabase;
            return ErrorKind::notFound;
        }
        case SQLITE_PERM:
        case SQLITE_AUTH:
            return ErrorKind::permissionDenied;
        case SQLITE_IOERR:
            // Compares the unmasked code: SQLITE_IOERR_NOMEM is 3082, whose low byte is 10 like
            // the other I/O errors, yet it means memory ran out.
            return resultCode == SQLITE_IOERR_NOMEM ? ErrorKind::other : ErrorKind::diskError;
        case SQLITE_TOOBIG:
        case SQLITE_INTERRUPT:  // the reading deadline
            return ErrorKind::tooLarge;
        default:
            return ErrorKind::other;
    }
}

}  // namespace vibeloom::inline sqlite
