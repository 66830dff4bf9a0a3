/*
 * Decides whether a write-ahead log can be read in full, by recomputing its checksums
 * independently of SQLite. The overloads for a path and for bytes in memory both wrap their source
 * as a LogReader and share one routine. That routine validates the header, then reads whole frames
 * in chunks and passes them in file order to a FrameWalk. The walk carries the running checksum
 * from frame to frame and across chunks, so no frame may be skipped or visited twice.
 */
#include "sqlite/write_ahead_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstring>
#include <vector>

#include "files/unique_fd.h"

namespace vibeloom::inline sqlite {
namespace {

constexpr size_t kHeaderBytes = 32;
// As read below, a frame header holds the page number at byte 0, the commit field at 4 (nonzero on
// a commit frame), the salts at 8 and the checksum at 16.
constexpr size_t kFrameHeaderBytes = 24;
constexpr uint32_t kMagic = 0x377f0682;  // the low bit chooses the checksums' byte order
constexpr uint32_t kFormatVersion = 3007000;
// Large enough that a log of tens of megabytes takes a few dozen reads.
constexpr size_t kChunkBytes = size_t{1} << 20;

uint32_t bigEndian(const unsigned char* at) {
    // The first three bytes are widened before shifting; as a plain int, a top byte of 0x80 or
    // more would shift into the sign bit.
    return (uint32_t{at[0]} << 24) | (uint32_t{at[1]} << 16) | (uint32_t{at[2]} << 8) | at[3];
}

struct Checksum {
    uint32_t s0 = 0;
    uint32_t s1 = 0;
    bool operator==(const Checksum&) const = default;
};

// SQLite's Fibonacci-weighted sum over 32-bit words taken in pairs, the words
// in the byte order the magic number chose.
template <bool BigEndianWords>
void accumulate(Checksum& sum, const unsigned char* data, size_t bytes) {
    // True when the log's word order differs from this machine's, as on a little-endian processor
    // with the magic's low bit set.
    constexpr bool swap = BigEndianWords != (std::endian::native == std::endian::big);
    uint32_t s0 = sum.s0, s1 = sum.s1;
    // Works in 8-byte steps and would ignore a shorter tail; the callers pass 24, 8 and the page
    // size.
    for (size_t at = 0; at + 8 <= bytes; at += 8) {
        uint32_t x0, x1;
        std::memcpy(&x0, data + at, 4);
        std::memcpy(&x1, data + at + 4, 4);
        if constexpr (swap) {
            x0 = __builtin_bswap32(x0);
            x1 = __builtin_bswap32(x1);
        }
        // The order matters, since s1 takes in the s0 just updated. From zero, the words 1, 2, 3,
        // 4 give (1, 3) and then (7, 14). Overflow wraps modulo 2^32, as the format expects.
        s0 += x0 + s1;
        s1 += x1 + s0;
    }
    sum = {s0, s1};
}

void accumulate(bool bigEndianWords, Checksum& sum, const unsigned char* data, size_t bytes) {
    if (bigEndianWords) {
        accumulate<true>(sum, data, bytes);
    } else {
        accumulate<false>(sum, data, bytes);
    }
}

Checksum stored(const unsigned char* at) {
    // Stored checksums are big-endian whichever order the magic chose for the summed words.
    return {bigEndian(at), bigEndian(at + 4)};
}

struct Header {
    bool bigEndianWords = false;
    std::array<unsigned char, 8> salts{};
    Checksum checksum;
};

std::optional<Header> validHeader(const unsigned char* bytes, uint32_t pageSize) {
    const uint32_t magic = bigEndian(bytes);
    if ((magic & ~1u) != kMagic || bigEndian(bytes + 4) != kFormatVersion ||
        bigEndian(bytes + 8) != pageSize) {
        return std::nullopt;
    }
    Header header;
    header.bigEndianWords = (magic & 1u) != 0;
    // Sums the 24 bytes before the stored checksum, starting from zero; the result also seeds the
    // chain for the first frame.
    accumulate(header.bigEndianWords, header.checksum, bytes, 24);
    if (header.checksum != stored(bytes + 24))
        return std::nullopt;
    std::memcpy(header.salts.data(), bytes + 16, 8);
    return header;
}

// Walks whole frames in order; see the header for what each outcome means.
class FrameWalk {
  public:
    explicit FrameWalk(const Header& header) : header_(header), chain_(header.checksum) {}

    // False once the log is known to be damaged.
    bool visit(const unsigned char* frame, size_t pageSize) {
        const bool salts = std::memcmp(frame + 8, header_.salts.data(), 8) == 0;
        const bool commit = bigEndian(frame + 4) != 0;
        // Past the end the chain is broken and checksums prove nothing, so salts and the commit
        // field alone decide.
        if (ended_)
            return !(salts && commit);
        Checksum next = chain_;
        // The sum covers the first 8 header bytes and the page, not the salts. A frame with a
        // spoilt salt can therefore still continue the chain, which the last test below relies on.
        accumulate(header_.bigEndianWords, next, frame, 8);
        accumulate(header_.bigEndianWords, next, frame + kFrameHeaderBytes, pageSize);
        const bool chained = next == stored(frame + 16);
        // SQLite also ends the log at a frame for page 0, which no writer makes.
        if (salts && chained && bigEndian(frame) != 0) {
            chain_ = next;
            ++valid_;
            return true;
        }
        ended_ = true;
        if (valid_ == 0)
            return false;
        // A failing frame that is not a commit passes here, but the walk stays ended, and a later
        // commit frame with the header's salts still makes the log damaged.
        return !((salts || chained) && commit);
    }

  private:
    Header header_;
    Checksum chain_;
    uint64_t valid_ = 0;
    bool ended_ = false;
};

bool readFully(int fd, std::span<unsigned char> out, uint64_t offset) {
    while (!out.empty()) {
        const ssize_t got = ::pread(fd, out.data(), out.size(), static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        // Zero means the file ended early, for instance because it shrank after its size was
        // taken; that counts as unreadable.
        if (got <= 0)
            return false;
        out = out.subspan(static_cast<size_t>(got));
        offset += static_cast<uint64_t>(got);
    }
    return true;
}

}  // namespace

LogState inspectLog(uint64_t size, const LogReader& read, uint32_t pageSize) {
    std::array<unsigned char, kHeaderBytes> headerBytes{};
    if (size < kHeaderBytes || !read(0, headerBytes))
        return LogState::Damaged;
    const std::optional<Header> header = validHeader(headerBytes.data(), pageSize);
    if (!header)
        return LogState::Damaged;
    const uint64_t frameBytes = kFrameHeaderBytes + uint64_t{pageSize};
    // Division drops a partial last frame. With 4096-byte pages a frame is 4120 bytes, so a log of
    // 12400 bytes has 12368 after the header: 3 frames, and 8 bytes ignored.
    const uint64_t frames = (size - kHeaderBytes) / frameBytes;
    if (frames == 0)
        return LogState::Frameless;
    // For 4120-byte frames this gives 254 per read. The minimum of 1 keeps the loop advancing
    // should a frame exceed the chunk size.
    const uint64_t framesPerChunk = std::max<uint64_t>(1, kChunkBytes / frameBytes);
    std::vector<unsigned char> chunk(
        static_cast<size_t>(std::min(frames, framesPerChunk) * frameBytes));
    FrameWalk walk(*header);
    for (uint64_t first = 0; first < frames; first += framesPerChunk) {
        const uint64_t count = std::min(framesPerChunk, frames - first);
        const std::span<unsigned char> bytes(chunk.data(), static_cast<size_t>(count * frameBytes));
        if (!read(kHeaderBytes + first * frameBytes, bytes))
            return LogState::Damaged;
        for (uint64_t i = 0; i < count; ++i) {
            if (!walk.visit(bytes.data() + i * frameBytes, pageSize))
                return LogState::Damaged;
        }
    }
    return LogState::Readable;
}

LogState inspectLog(std::span<const unsigned char> log, uint32_t pageSize) {
    return inspectLog(
        log.size(),
        [log](uint64_t offset, std::span<unsigned char> out) {
            // Subtracting after the first test avoids the overflow that offset + out.size() could
            // have.
            if (offset > log.size() || out.size() > log.size() - offset)
                return false;
            std::memcpy(out.data(), log.data() + offset, out.size());
            return true;
        },
        pageSize);
}

LogState inspectLog(const std::filesystem::path& log, uint32_t pageSize) {
    const files::UniqueFd fd(::open(log.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat st {};
    // Checks the opened descriptor, not the path, so the type and size belong to the very file
    // that is read.
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return LogState::Damaged;
    return inspectLog(
        static_cast<uint64_t>(st.st_size),
        [&fd](uint64_t offset, std::span<unsigned char> out) {
            return readFully(fd.get(), out, offset);
        },
        pageSize);
}

}  // namespace vibeloom::inline sqlite
