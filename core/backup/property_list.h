#pragma once
// Owning handle over a libplist tree, and typed look-ups that answer nothing
// rather than fail when a key is missing or of another type.
#include <plist/plist.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "backup/property_list_bounds.h"

namespace vibeloom::backup {

class PropertyList {
  public:
    // Binary or XML, within the limits (checked before parsing). Empty when
    // the bytes are not such a property list.
    static std::optional<PropertyList> parse(std::span<const unsigned char> bytes,
                                             const PropertyListLimits& limits = {});
    plist_t root() const noexcept { return root_.get(); }

  private:
    struct Free {
        void operator()(void* node) const noexcept { plist_free(static_cast<plist_t>(node)); }
    };
    explicit PropertyList(plist_t root) : root_(root) {}
    std::unique_ptr<void, Free> root_;
};

// A regular file's bytes, at most `limit` of them; empty when it is missing,
// not a regular file, unreadable or larger. Throws BackupError
// (PermissionDenied) naming the file when it may not be read.
std::optional<std::vector<unsigned char>> readSmallFile(const std::filesystem::path& path,
                                                        std::uintmax_t limit);

plist_t dictItem(plist_t dict, const char* key);
std::optional<std::string> stringValue(plist_t node);
std::optional<std::vector<unsigned char>> dataValue(plist_t node);
std::optional<uint64_t> unsignedValue(plist_t node);
std::optional<bool> boolValue(plist_t node);
std::optional<std::chrono::system_clock::time_point> dateValue(plist_t node);

}  // namespace vibeloom::backup
