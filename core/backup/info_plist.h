#pragma once
// Info.plist: the device's name and the date of the backup, as shown in a
// list of backups.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace vibeloom::backup {

struct InfoPlist {
    std::string deviceName;  // "Device Name"; empty when it does not say
    std::optional<std::chrono::system_clock::time_point> lastBackupDate;
};

// Empty when the folder has no Info.plist. Throws BackupError: Damaged when
// the file is not a property list (or one beyond any real backup's),
// PermissionDenied when it may not be read.
std::optional<InfoPlist> readInfoPlist(const std::filesystem::path& folder);

}  // namespace vibeloom::backup
