#pragma once
// Guid texts to a rank, for the hundred thousand newest messages of a chat.
// Open addressing with each key's hash and text pointer in its slot, so a
// lookup reads one slot and, on a hash match, the text: a node-based map
// reads three or four scattered places per lookup, which is most of the
// time the windows take.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace vibeloom::inline stats {

class GuidRankTable {
  public:
    // Keys are not copied: their texts must outlive the table, unmoved.
    explicit GuidRankTable(size_t expectedKeys = 0);

    // Keeps the rank a key already has.
    void insertIfAbsent(std::string_view key, uint32_t rank);
    std::optional<uint32_t> find(std::string_view key) const;
    size_t size() const { return size_; }

  private:
    struct Slot {
        uint64_t hash = 0;
        const char* key = nullptr;  // nullptr: empty
        uint32_t length = 0;
        uint32_t rank = 0;
    };
    size_t slotOf(uint64_t hash, std::string_view key) const;
    void grow();

    std::vector<Slot> slots_;
    size_t size_ = 0;
};

}  // namespace vibeloom::inline stats
