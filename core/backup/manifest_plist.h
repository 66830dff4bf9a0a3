#pragma once
// Manifest.plist: whether the backup is encrypted and, when it is, the
// keybag and the wrapped key of Manifest.db.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "backup/keybag.h"

namespace vibeloom::backup {

struct ManifestPlist {
    bool encrypted = false;
    std::optional<Keybag> keybag;            // present and valid when encrypted
    std::vector<unsigned char> manifestKey;  // class prefix and wrapped key
    std::string deviceName;                  // Lockdown's DeviceName
};

// Empty when the file is missing or not a property list.
std::optional<ManifestPlist> readManifestPlist(const std::filesystem::path& folder);

}  // namespace vibeloom::backup
