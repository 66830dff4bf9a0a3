#pragma once
#include <algorithm>
#include <cstdint>
#include <unordered_set>
#include <vector>

namespace vibeloom::inline life_analysis {

// Message ids met before. Ids are small dense integers in
// practice, so a bitmap keeps a million of them in 125 KB; others fall back
// to a hash set.
class SeenMessageIds {
  public:
    // False when id was seen before.
    bool insert(int64_t id) {
        if (id < 0 || id >= kBitmapLimit)
            return others_.insert(id).second;
        const auto word = static_cast<size_t>(id / 64);
        const uint64_t bit = uint64_t{1} << (id % 64);
        if (word >= bits_.size())
            bits_.resize(std::max(word + 1, bits_.size() * 3 / 2), 0);
        const bool fresh = (bits_[word] & bit) == 0;
        bits_[word] |= bit;
        return fresh;
    }

  private:
    static constexpr int64_t kBitmapLimit = int64_t{1} << 27;  // at most 16 MB of bits
    std::vector<uint64_t> bits_;
    std::unordered_set<int64_t> others_;
};

}  // namespace vibeloom::inline life_analysis
