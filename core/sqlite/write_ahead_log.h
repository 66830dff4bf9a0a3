#pragma once
// A database's -wal log judged whole, header and every frame, before SQLite
// is allowed to read it. SQLite handed a log whose header is not one spins on
// it for seconds per connection and then fails with "locking protocol";
// handed one with a bad checksum or a damaged frame it stops at that frame
// without a word and reads an older history.
//
// What SQLite reads: the frames from the first on while each checks out (the
// header's salts, the cumulative checksum, a page number), up to the last
// commit frame among them. A log is damaged when that is not what its writer committed:
//  - the header is not a valid one of this database, or the first whole
//    frame does not check out (a writer always follows a new header with
//    good frames);
//  - after the first frame that does not check out there is a commit frame
//    of the same log: one with the header's salts, or that frame itself when
//    its checksum continues the chain (a spoilt salt). A committed change
//    would be dropped.
// Normal, and read as SQLite reads them:
//  - a partly written last frame (the size is not a whole number of frames):
//    a crash while a change was being written, which never committed;
//  - frames after the last commit frame that check out, or that carry the
//    header's salts but not its chain: a change begun and never committed;
//  - frames with other salts that do not continue the chain: left from an
//    earlier round of the log, already copied into the database before SQLite
//    started the log over.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>

namespace vibeloom::inline sqlite {

enum class LogState {
    Frameless,  // a valid header without one whole frame after it: the log holds no page
    Readable,   // a valid header of this database's page size, then frames as above
    Damaged,    // shorter than a header, or damaged as above
};

// Fills `out` from `offset` of the log; false when those bytes cannot be read.
using LogReader = std::function<bool(uint64_t offset, std::span<unsigned char> out)>;

// `pageSize`: the database header's page size, which a log must share.
// Reads the log once, front to back, a chunk of frames at a time.
LogState inspectLog(uint64_t size, const LogReader& read, uint32_t pageSize);
LogState inspectLog(std::span<const unsigned char> log, uint32_t pageSize);
// Opens without blocking; the caller has made sure the log is a regular file.
LogState inspectLog(const std::filesystem::path& log, uint32_t pageSize);

}  // namespace vibeloom::inline sqlite
