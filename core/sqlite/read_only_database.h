#pragma once
// Opens an SQLite file that belongs to someone else (a copied chat.db or
// AddressBook database) without creating, changing or deleting anything in
// its folder, whatever state the copy is in: with or without its -wal log and
// -shm wal-index, empty, linked from elsewhere, or not a database at all.
#include <filesystem>
#include <optional>
#include <string>

#include "errors/error_kind.h"
#include "sqlite/reading_limits.h"
#include "sqlite/sqlite_handles.h"

namespace vibeloom::inline sqlite {

// Why a file was refused before SQLite was allowed to touch it.
enum class Refusal {
    NotAbsolute,      // the path could not be made absolute, or its folder cannot be resolved
    Folder,           // a folder, not a file
    NotRegularFile,   // a FIFO, device or socket: opening it could hang or consume data
    NotSQLite,        // no SQLite header, or shorter than one page (SQLite would delete the log)
    MissingWalIndex,  // a non-empty -wal without its -shm: reading it would create the -shm
    CompanionNotRegularFile,  // a -wal, -shm or -journal that SQLite could hang on
    CompanionLink,  // a -wal, -shm or -journal that is a symbolic link, which SQLite never follows
    LogBesideLink,  // the path is a link and its log lies beside the link, where SQLite never looks
    DamagedLog,     // a -wal that is not a valid log of this database
};

struct OpenOutcome {
    int code = 0;                     // SQLITE_OK, or SQLite's error code when SQLite failed
    std::optional<Refusal> refusal;   // set when SQLite was never called
    std::filesystem::path given;      // the path as asked for, made absolute
    std::filesystem::path resolved;   // the file the file system resolved it to, which SQLite opens
    std::filesystem::path companion;  // the companion a refusal is about, if any
};

// `what` names the kind of file in refusal texts ("Messages database").
std::string refusalMessage(const OpenOutcome& outcome, const std::string& what);
// What a failed open is: the refusal's kind, or that of SQLite's code on `db`.
ErrorKind openFailureKind(const OpenOutcome& outcome, const Connection& db);

// Resolves the path by the file system once (links and ".." in order, never
// by text), chooses the companions beside the file it resolved to, and opens
// exactly that file read-only and without mutex, configured for reading
// (sqlite/reading_limits.h). A missing file is left to SQLite, which fails to
// open it read-only. `out` receives any handle SQLite returned.
//
// Run as root, SQLite would give the -wal, -shm and -journal it opens the
// owner of the database (changing their owner or at least their ctime);
// every connection this opens leaves owners alone, and a journal that would
// have to be undone is an error of the first statement
// (sqlite::readingErrorMessage words it).
OpenOutcome openReadOnlyDatabase(const std::filesystem::path& path, Connection& out,
                                 const ReadingSettings& settings = {});

// The absolute form, never normalised by text, or nothing when it cannot be
// formed (for example when the working folder was removed).
std::optional<std::filesystem::path> absolutePath(const std::filesystem::path& path);

}  // namespace vibeloom::inline sqlite
