#pragma once
// Random numbers that come out the same everywhere for one seed. The engine is
// std::mt19937_64 (its output is fixed by the standard); the distributions are
// our own because the standard ones differ between library implementations.
// Floating point is limited to +, -, *, / and sqrt, which IEEE 754 rounds
// exactly, so no libm differences can creep in.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <random>
#include <span>
#include <vector>

namespace vibeloom::history {

// SplitMix64 finaliser: a bijective scrambler used to derive independent seeds
// and stable identifiers from small integers.
constexpr uint64_t mix64(uint64_t x) noexcept {
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

class Random {
  public:
    explicit Random(uint64_t seed) : engine_(seed) {}

    uint64_t next() { return engine_(); }

    // Uniform in [0, n); n must be positive. Lemire's multiply-and-reject.
    uint64_t below(uint64_t n) {
        uint64_t x = next();
        unsigned __int128 m = static_cast<unsigned __int128>(x) * n;
        auto low = static_cast<uint64_t>(m);
        if (low < n) {
            const uint64_t threshold = (0 - n) % n;
            while (low < threshold) {
                x = next();
                m = static_cast<unsigned __int128>(x) * n;
                low = static_cast<uint64_t>(m);
            }
        }
        return static_cast<uint64_t>(m >> 64);
    }

    // Uniform in [low, high], both inclusive; low <= high.
    int64_t between(int64_t low, int64_t high) {
        return low + static_cast<int64_t>(below(static_cast<uint64_t>(high - low) + 1));
    }

    // Uniform in [0, 1) with 53 random bits.
    double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

    bool chance(double probability) { return unit() < probability; }

    // One element of a non-empty array, span or vector.
    template <class Range>
    const auto& pick(const Range& items) {
        return items[below(std::size(items))];
    }

    template <class T>
    void shuffle(std::vector<T>& items) {
        for (size_t i = items.size(); i > 1; --i) {
            std::swap(items[i - 1], items[below(i)]);
        }
    }

  private:
    std::mt19937_64 engine_;
};

// Sampling from fixed non-negative weights by binary search over the
// cumulative sums. At least one weight must be positive.
class WeightedChoice {
  public:
    WeightedChoice() = default;
    explicit WeightedChoice(std::span<const double> weights);

    size_t sample(Random& random) const;
    size_t size() const noexcept { return cumulative_.size(); }
    bool empty() const noexcept { return cumulative_.empty(); }

  private:
    std::vector<double> cumulative_;
};

// Weights 1 / k^exponent for k = 1..n. The exponent must be a multiple of 0.5
// (k^0.5 is sqrt, which is exactly rounded; std::pow is not).
std::vector<double> zipfWeights(size_t n, double exponent);

}  // namespace vibeloom::history
