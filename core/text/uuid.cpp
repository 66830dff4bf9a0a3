/*
 * Makes random UUID strings and random integers from one generator per thread, seeded at its first
 * use, so threads share no state and need no lock.
 */
#include "text/uuid.h"

#include <array>
#include <cstdio>
#include <random>

namespace vibeloom::text {
namespace {

std::mt19937_64& generator() {
    thread_local std::mt19937_64 engine = [] {
        std::random_device device;
        std::seed_seq seed{device(), device(), device(), device(),
                           device(), device(), device(), device()};
        return std::mt19937_64(seed);
    }();
    return engine;
}

}  // namespace

std::string makeUuid() {
    std::array<unsigned char, 16> bytes{};
    auto& engine = generator();
    // Two 64-bit draws fill the 16 bytes, lowest byte of each first.
    for (size_t i = 0; i < bytes.size(); i += 8) {
        uint64_t value = engine();
        for (size_t j = 0; j < 8; ++j) bytes[i + j] = static_cast<unsigned char>(value >> (8 * j));
    }
    // The high four bits become 4, the version for random UUIDs: 0xAB turns into 0x4B.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
    // The top two bits become 10, the standard variant: 0xFF turns into 0xBF.
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
    // 32 hex digits, 4 hyphens and the terminating zero make 37.
    char out[37];
    std::snprintf(out, sizeof out,
                  "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", bytes[0],
                  bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8],
                  bytes[9], bytes[10], bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
    return out;
}

// Both ends can be returned, and low must not be greater than high.
long long randomInteger(long long low, long long high) {
    std::uniform_int_distribution<long long> distribution(low, high);
    return distribution(generator());
}

}  // namespace vibeloom::text
