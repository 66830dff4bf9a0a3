#include "stats/guid_rank_table.h"

#include <bit>
#include <functional>

namespace vibeloom::inline stats {
namespace {

uint64_t hashOf(std::string_view key) {
    return std::hash<std::string_view>()(key);
}

// At most half full, so probes stay short.
size_t capacityFor(size_t keys) {
    return std::bit_ceil(std::max<size_t>(16, keys * 2));
}

}  // namespace

GuidRankTable::GuidRankTable(size_t expectedKeys) : slots_(capacityFor(expectedKeys)) {}

// The slot holding key, or the empty slot where it would go.
size_t GuidRankTable::slotOf(uint64_t hash, std::string_view key) const {
    const size_t mask = slots_.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        if (!slot.key || (slot.hash == hash && std::string_view(slot.key, slot.length) == key)) {
            return i;
        }
    }
}

void GuidRankTable::insertIfAbsent(std::string_view key, uint32_t rank) {
    if ((size_ + 1) * 2 > slots_.size())
        grow();
    const uint64_t hash = hashOf(key);
    Slot& slot = slots_[slotOf(hash, key)];
    if (slot.key)
        return;
    // A key's text is never empty-pointed: an empty view still needs a mark.
    slot = {hash, key.data() ? key.data() : "", static_cast<uint32_t>(key.size()), rank};
    ++size_;
}

std::optional<uint32_t> GuidRankTable::find(std::string_view key) const {
    const Slot& slot = slots_[slotOf(hashOf(key), key)];
    if (!slot.key)
        return std::nullopt;
    return slot.rank;
}

void GuidRankTable::grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    for (const Slot& slot : old) {
        if (slot.key)
            slots_[slotOf(slot.hash, std::string_view(slot.key, slot.length))] = slot;
    }
}

}  // namespace vibeloom::inline stats
