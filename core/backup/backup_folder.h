#pragma once
// Finding backups: a backup folder holds Info.plist, Manifest.plist and
// Manifest.db; idevicebackup2, Finder and iTunes keep one folder per device
// (named by its id) inside a common folder.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "backup/info_plist.h"
#include "backup/manifest_plist.h"

namespace vibeloom::backup {

struct BackupSummary {
    std::filesystem::path folder;
    std::string deviceName;  // empty when the backup does not say
    std::optional<std::chrono::system_clock::time_point> lastBackupDate;
    bool encrypted = false;
};

// Throws BackupError(PermissionDenied) naming the folder when what is in it
// may not be looked at.
void refuseWithoutPermission(const std::filesystem::path& folder);

// True when the folder has a Manifest.plist or a Manifest.db.
bool looksLikeBackup(const std::filesystem::path& folder);

// `folder` itself when it is a backup, else the backups directly inside it,
// ordered by folder name. Throws BackupError(NotABackup) when there are none.
std::vector<BackupSummary> findBackups(const std::filesystem::path& folder);

// Device name and date from Info.plist (Manifest.plist's Lockdown as the
// fallback), the encryption flag from Manifest.plist. Missing details stay
// empty; a summary never fails.
BackupSummary readBackupSummary(const std::filesystem::path& folder);
// The same from files already read.
BackupSummary summarizeBackup(const std::filesystem::path& folder,
                              const std::optional<InfoPlist>& info,
                              const std::optional<ManifestPlist>& manifest);

// "iPhone of Ann, last backup 2025-06-30 14:02 UTC" (or "unknown device",
// "date unknown"), the wording of the several-backups error.
std::string describeBackup(const BackupSummary& summary);

// The folder of the one backup in `folder`, found without reading its files;
// several are an error that lists each with its device name and last backup
// date.
std::filesystem::path findSingleBackup(const std::filesystem::path& folder);

}  // namespace vibeloom::backup
