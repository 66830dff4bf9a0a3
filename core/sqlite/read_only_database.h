#pragma once
// Opens an SQLite file that belongs to someone else (a copied chat.db or
// AddressBook database) without creating, changing or deleting anything in
// its folder, whatever state the copy is in: with or without its -wal log and
// -shm wal-index, empty, or not a database at all.
#include <filesystem>
#include <optional>
#include <string>

#include "sqlite/sqlite_handles.h"

namespace vibeloom::sqlite {

// Why a file was refused before SQLite was allowed to touch it.
enum class Refusal {
    NotAbsolute,      // the path could not be made absolute
    Folder,           // a folder, not a file
    NotRegularFile,   // a FIFO, device or socket: opening it could hang or consume data
    NotSQLite,        // no SQLite header, or shorter than one page (SQLite would delete the log)
    MissingWalIndex,  // a non-empty -wal without its -shm: reading it would create the -shm
};

struct OpenOutcome {
    int code = 0;                    // SQLITE_OK, or SQLite's error code when SQLite failed
    std::optional<Refusal> refusal;  // set when SQLite was never called
};

// `what` names the kind of file in refusal texts ("Messages database").
std::string refusalMessage(Refusal refusal, const std::filesystem::path& path, const std::string& what);

// Opens read-only and without mutex. A missing file is left to SQLite, which
// fails to open it read-only. `out` receives any handle SQLite returned.
// The path is made absolute first, so it is never read as a "file:" URI.
OpenOutcome openReadOnlyDatabase(const std::filesystem::path& path, Connection& out);

// The absolute, normalised form, or nothing when it cannot be formed (for
// example when the working folder was removed).
std::optional<std::filesystem::path> absolutePath(const std::filesystem::path& path);

}  // namespace vibeloom::sqlite
