#pragma once
// A database's -wal log as SQLite would find it, judged from its 32-byte
// header before SQLite is allowed to read it. SQLite handed a log whose
// header is not one spins on it for seconds per connection and then fails
// with "locking protocol"; handed one with a bad checksum it ignores the log
// and reads an older history without a word.
#include <cstdint>
#include <filesystem>

namespace vibeloom::inline sqlite {

enum class LogState {
    Frameless,  // a valid header without one whole frame after it: the log holds no page
    Readable,   // a valid header of this database's page size, then frames
    Damaged,    // shorter than a header, or a header that is not a valid one of this database
};

// `pageSize`: the database header's page size, which a log must share.
// Opens without blocking; the caller has made sure the log is a regular file.
LogState inspectLog(const std::filesystem::path& log, uint32_t pageSize);

}  // namespace vibeloom::inline sqlite
