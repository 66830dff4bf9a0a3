#pragma once
// The names one load draws with: a fixed view of the contact name cache's
// table, taken once at the start of the load, so every row of it shows the
// same name for a handle however the cache changes meanwhile. Copies share
// the table; lookups take no lock.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "contacts/contact_name_index.h"

namespace vibeloom::inline contacts {

class DisplayNames {
  public:
    // No address book: handles show as they are (demo handles and "Me" still
    // get their names).
    DisplayNames() = default;
    DisplayNames(std::shared_ptr<const ContactNameIndex> index, uint64_t version)
        : index_(std::move(index)), version_(version) {}

    // The name to show for a handle; never fails, falls back to the handle.
    std::string displayName(std::string_view handle) const;

    // The cache's namesVersion() when this was taken: a different one now
    // means the names may have changed since.
    uint64_t version() const { return version_; }

  private:
    std::optional<std::string> lookup(std::string_view key) const;

    std::shared_ptr<const ContactNameIndex> index_;
    uint64_t version_ = 0;
};

}  // namespace vibeloom::inline contacts
