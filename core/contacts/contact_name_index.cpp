/*
 * Packs contact names and keys into large blocks and finds a name by binary search over the keys.
 * add() checks the limits, then store() copies the texts and returns the offsets that the entries
 * record. finish() sorts those entries and drops the replaced ones, and find() relies on that
 * order, so the calls run add, finish, find.
 */
#include "contacts/contact_name_index.h"

#include <algorithm>
#include <limits>

namespace vibeloom::inline contacts {
namespace {

// Entry holds lengths in 16 bits, so a piece over 65,535 bytes would have its length truncated.
constexpr std::size_t kMaxPieceBytes = std::numeric_limits<uint16_t>::max();

}  // namespace

std::size_t ContactNameIndex::bytesUsed() const {
    return blocks_.size() * kBlockBytes + entries_.size() * sizeof(Entry);
}

std::string_view ContactNameIndex::text(uint32_t offset, uint16_t length) const {
    return {blocks_[offset / kBlockBytes].get() + offset % kBlockBytes, length};
}

// A piece never spans two blocks, so a view of it is one range.
uint32_t ContactNameIndex::store(std::string_view bytes) {
    // The tail of a block too short for the piece stays unused. blockUsed_ starts at kBlockBytes,
    // so the first non-empty piece opens block 0.
    if (blockUsed_ + bytes.size() > kBlockBytes) {
        blocks_.push_back(std::make_unique<char[]>(kBlockBytes));
        blockUsed_ = 0;
    }
    const auto offset = static_cast<uint32_t>((blocks_.size() - 1) * kBlockBytes + blockUsed_);
    std::copy(bytes.begin(), bytes.end(), blocks_.back().get() + blockUsed_);
    blockUsed_ += bytes.size();
    return offset;
}

// An upper bound: a fresh block for the texts when they do not fit the current one.
std::size_t ContactNameIndex::bytesNeeded(std::string_view name,
                                          std::span<const std::string> keys) const {
    std::size_t textBytes = name.size();
    for (const std::string& key : keys) textBytes += key.size() <= kMaxPieceBytes ? key.size() : 0;
    const std::size_t freshBlocks =
        blockUsed_ + textBytes > kBlockBytes ? textBytes / kBlockBytes + 1 : 0;
    return freshBlocks * kBlockBytes + keys.size() * sizeof(Entry);
}

bool ContactNameIndex::add(std::string_view name, std::span<const std::string> keys) {
    // Without a key no lookup could reach the name, so the contact counts as neither kept nor left
    // out.
    if (keys.empty())
        return true;
    name = name.substr(0, kMaxPieceBytes);  // names are cut far shorter before they come here
    // Checked before the first store(), so a refused contact leaves no text or entries behind.
    if (contacts_ >= limits_.contacts || bytesUsed() + bytesNeeded(name, keys) > limits_.bytes) {
        ++leftOut_;
        return false;
    }
    const uint32_t nameOffset = store(name);
    for (const std::string& key : keys) {
        if (key.size() > kMaxPieceBytes)
            continue;
        entries_.push_back(Entry{store(key), nameOffset, static_cast<uint16_t>(key.size()),
                                 static_cast<uint16_t>(name.size())});
    }
    ++contacts_;
    return true;
}

void ContactNameIndex::finish() {
    // By key, and among equal keys in the order added, so the last one is
    // the latest contact's; only that one is kept.
    std::sort(entries_.begin(), entries_.end(), [this](const Entry& a, const Entry& b) {
        const std::string_view keyA = text(a.keyOffset, a.keyLength),
                               keyB = text(b.keyOffset, b.keyLength);
        return keyA != keyB ? keyA < keyB : a.keyOffset < b.keyOffset;
    });
    std::size_t kept = 0;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const bool lastOfItsKey = i + 1 == entries_.size() ||
                                  text(entries_[i].keyOffset, entries_[i].keyLength) !=
                                      text(entries_[i + 1].keyOffset, entries_[i + 1].keyLength);
        // kept never passes i, so writing in place spares the entries still to be compared. Key a
        // at offsets 10 and 50 and key b at 30 leave a at 50 and b at 30.
        if (lastOfItsKey)
            entries_[kept++] = entries_[i];
    }
    entries_.resize(kept);
    entries_.shrink_to_fit();
}

std::optional<std::string_view> ContactNameIndex::find(std::string_view key) const {
    const auto found = std::lower_bound(entries_.begin(), entries_.end(), key,
                                        [this](const Entry& entry, std::string_view k) {
                                            return text(entry.keyOffset, entry.keyLength) < k;
                                        });
    // lower_bound may stop at a neighbour: a search for bob among ann and carl lands on carl.
    if (found == entries_.end() || text(found->keyOffset, found->keyLength) != key)
        return std::nullopt;
    // The view points into blocks_, so it must not outlive the index.
    return text(found->nameOffset, found->nameLength);
}

}  // namespace vibeloom::inline contacts
