#include "sqlite/write_ahead_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>

#include "files/unique_fd.h"

namespace vibeloom::inline sqlite {
namespace {

constexpr size_t kHeaderBytes = 32;
constexpr size_t kFrameHeaderBytes = 24;
constexpr uint32_t kMagic = 0x377f0682;  // the low bit chooses the checksums' byte order
constexpr uint32_t kFormatVersion = 3007000;

using Header = std::array<unsigned char, kHeaderBytes>;

uint32_t bigEndian(const Header& header, size_t at) {
    return (uint32_t{header[at]} << 24) | (uint32_t{header[at + 1]} << 16) |
           (uint32_t{header[at + 2]} << 8) | header[at + 3];
}

uint32_t littleEndian(const Header& header, size_t at) {
    return (uint32_t{header[at + 3]} << 24) | (uint32_t{header[at + 2]} << 16) |
           (uint32_t{header[at + 1]} << 8) | header[at];
}

// SQLite's Fibonacci-weighted checksum over the first 24 header bytes.
bool checksumMatches(const Header& header, bool bigEndianWords) {
    uint32_t s0 = 0, s1 = 0;
    for (size_t at = 0; at < 24; at += 8) {
        const uint32_t x0 = bigEndianWords ? bigEndian(header, at) : littleEndian(header, at);
        const uint32_t x1 =
            bigEndianWords ? bigEndian(header, at + 4) : littleEndian(header, at + 4);
        s0 += x0 + s1;
        s1 += x1 + s0;
    }
    return s0 == bigEndian(header, 24) && s1 == bigEndian(header, 28);
}

bool validHeader(const Header& header, uint32_t pageSize) {
    const uint32_t magic = bigEndian(header, 0);
    if ((magic & ~1u) != kMagic)
        return false;
    if (bigEndian(header, 4) != kFormatVersion)
        return false;
    if (bigEndian(header, 8) != pageSize)
        return false;
    return checksumMatches(header, (magic & 1u) != 0);
}

}  // namespace

LogState inspectLog(const std::filesystem::path& log, uint32_t pageSize) {
    const files::UniqueFd fd(::open(log.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat st = {};
    Header header{};
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
        ::pread(fd.get(), header.data(), header.size(), 0) != static_cast<ssize_t>(header.size())) {
        return LogState::Damaged;
    }
    if (!validHeader(header, pageSize))
        return LogState::Damaged;
    const off_t firstFrameEnd = static_cast<off_t>(kHeaderBytes + kFrameHeaderBytes + pageSize);
    return st.st_size < firstFrameEnd ? LogState::Frameless : LogState::Readable;
}

}  // namespace vibeloom::inline sqlite
