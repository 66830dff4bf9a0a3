#pragma once
// The handle-to-name table of the contact name cache, packed for address
// books of millions of contacts: names and keys live in a few large blocks,
// each key costs one small entry, and nothing grows by doubling. Contacts
// beyond its limits are left out and counted, so no address book, however
// large, costs more than about ContactNameLimits::bytes of memory.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vibeloom::inline contacts {

// Far beyond any real address book (a few thousand contacts, a few MB).
struct ContactNameLimits {
    std::size_t contacts = 5'000'000;
    std::size_t bytes = std::size_t{512} << 20;  // names, keys and entries
};

class ContactNameIndex {
  public:
    explicit ContactNameIndex(ContactNameLimits limits = {}) : limits_(limits) {}

    // Adds a contact's name under each of its keys; a later contact wins a
    // key. False, and counted as left out, when a limit is reached. Keys
    // longer than any handle (64 KiB) are skipped.
    bool add(std::string_view name, std::span<const std::string> keys);

    // Makes the added contacts searchable; add() after finish() is not allowed.
    void finish();

    // The name stored under key, once finished.
    std::optional<std::string_view> find(std::string_view key) const;

    std::size_t contactsKept() const { return contacts_; }
    std::size_t contactsLeftOut() const { return leftOut_; }
    std::size_t bytesUsed() const;

  private:
    struct Entry {
        uint32_t keyOffset;  // also the order of adding: later keys lie further on
        uint32_t nameOffset;
        uint16_t keyLength;
        uint16_t nameLength;
    };
    std::string_view text(uint32_t offset, uint16_t length) const;
    uint32_t store(std::string_view bytes);
    std::size_t bytesNeeded(std::string_view name, std::span<const std::string> keys) const;

    static constexpr std::size_t kBlockBytes = std::size_t{1} << 20;
    ContactNameLimits limits_;
    std::vector<std::unique_ptr<char[]>> blocks_;
    std::size_t blockUsed_ = kBlockBytes;  // the last block is full: none yet
    std::deque<Entry> entries_;
    std::size_t contacts_ = 0;
    std::size_t leftOut_ = 0;
};

}  // namespace vibeloom::inline contacts
