// libFuzzer target for the -wal check. Random bytes rarely pass a checksum,
// so the first input byte can ask for the header and the first frames to be
// sealed (valid salts and checksums) before the check runs: the walk then
// reaches the frames after them. A log sealed throughout must be readable.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "sqlite/write_ahead_log.h"

namespace {

constexpr uint32_t kPageSize = 512;
constexpr size_t kHeaderBytes = 32;
constexpr size_t kFrameBytes = 24 + kPageSize;

uint32_t bigEndian(const unsigned char* at) {
    return (uint32_t{at[0]} << 24) | (uint32_t{at[1]} << 16) | (uint32_t{at[2]} << 8) | at[3];
}

void putBigEndian(unsigned char* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(value >> (24 - 8 * i));
}

// Little-endian words, as the magic 0x377f0682 chooses.
void accumulate(uint32_t& s0, uint32_t& s1, const unsigned char* data, size_t bytes) {
    for (size_t at = 0; at + 8 <= bytes; at += 8) {
        uint32_t x0, x1;
        std::memcpy(&x0, data + at, 4);
        std::memcpy(&x1, data + at + 4, 4);
        if constexpr (std::endian::native == std::endian::big) {
            x0 = __builtin_bswap32(x0);
            x1 = __builtin_bswap32(x1);
        }
        s0 += x0 + s1;
        s1 += x1 + s0;
    }
}

// Seals the header and the first `frames` whole frames; returns how many it sealed.
size_t seal(std::vector<unsigned char>& log, size_t frames) {
    putBigEndian(log.data(), 0x377f0682);
    putBigEndian(log.data() + 4, 3007000);
    putBigEndian(log.data() + 8, kPageSize);
    uint32_t s0 = 0, s1 = 0;
    accumulate(s0, s1, log.data(), 24);
    putBigEndian(log.data() + 24, s0);
    putBigEndian(log.data() + 28, s1);
    const size_t whole = (log.size() - kHeaderBytes) / kFrameBytes;
    size_t sealed = 0;
    for (; sealed < frames && sealed < whole; ++sealed) {
        unsigned char* frame = log.data() + kHeaderBytes + sealed * kFrameBytes;
        std::memcpy(frame + 8, log.data() + 16, 8);
        accumulate(s0, s1, frame, 8);
        accumulate(s0, s1, frame + 24, kPageSize);
        putBigEndian(frame + 16, s0);
        putBigEndian(frame + 20, s1);
    }
    return sealed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const unsigned char mode = data[0];
    std::vector<unsigned char> log(data + 1, data + size);
    if ((mode & 0x80) == 0 || log.size() < kHeaderBytes) {
        uint32_t pageSize = kPageSize;
        if (log.size() >= 12) {
            const uint32_t field = bigEndian(log.data() + 8);
            if (field >= 512 && field <= 65536 && (field & (field - 1)) == 0)
                pageSize = field;
        }
        vibeloom::sqlite::inspectLog(std::span<const unsigned char>(log), pageSize);
        return 0;
    }
    const size_t whole = (log.size() - kHeaderBytes) / kFrameBytes;
    const size_t sealed = seal(log, mode & 0x7F);
    const vibeloom::sqlite::LogState state =
        vibeloom::sqlite::inspectLog(std::span<const unsigned char>(log), kPageSize);
    if (sealed == whole && state == vibeloom::sqlite::LogState::Damaged)
        __builtin_trap();
    return 0;
}
