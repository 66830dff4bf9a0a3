#pragma once
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "contacts/address_book.h"

namespace vibeloom {

// The one process-wide handle-to-name cache. Thread-safe; the lock guards the
// flags and the map and is never held while the address book is read.
class ContactNameCache {
public:
    static ContactNameCache& shared();

    // The name to show for a handle; never fails, falls back to the handle.
    std::string displayName(std::string_view handle);

    // Fills the map from the address book when authorised and not warm or
    // warming already; blocks the calling thread for the whole read.
    void warmIfNeeded();

    // Forgets everything; a running warm-up still stores its result when done.
    void invalidate();

    // Which address book to read; the program sets it at start and when the
    // user picks another source. Without one, access counts as not granted.
    void setAddressBook(std::shared_ptr<const contacts::AddressBook> addressBook);
    std::shared_ptr<const contacts::AddressBook> addressBook() const;

    bool isWarm() const;

    // Lookup keys, exposed for the address-book side and tests.
    static std::string emailKey(std::string_view address);
    static std::string numericCharacters(std::string_view text);

    ContactNameCache() = default;
    ContactNameCache(const ContactNameCache&) = delete;
    ContactNameCache& operator=(const ContactNameCache&) = delete;

private:
    using NameMap = std::unordered_map<std::string, std::string>;
    static NameMap readAddressBook(const contacts::AddressBook& addressBook);
    std::optional<std::string> lookup(const std::string& key) const;

    mutable std::mutex lock_;
    bool warmed_ = false;
    bool warming_ = false;
    NameMap map_;
    std::shared_ptr<const contacts::AddressBook> addressBook_;
};

// Given and family name joined and trimmed, else the organization, else "Unknown".
std::string contactDisplayName(const contacts::ContactRecord& contact);

}  // namespace vibeloom
