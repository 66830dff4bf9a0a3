#include "backup/backup_folder.h"

#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <system_error>

#include "backup/backup_error.h"
#include "backup/manifest_plist.h"
#include "backup/property_list.h"

namespace vibeloom::backup {
namespace {

constexpr std::uintmax_t kInfoPlistLimit = 64u << 20;

bool isRegularFile(const std::filesystem::path& path) {
    struct stat st = {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool isFolder(const std::filesystem::path& path) {
    struct stat st = {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string utcText(std::chrono::system_clock::time_point when) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm utc{};
    if (!gmtime_r(&seconds, &utc))
        return "date unknown";
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M UTC", &utc);
    return text;
}

}  // namespace

bool looksLikeBackup(const std::filesystem::path& folder) {
    return isRegularFile(folder / "Manifest.plist") || isRegularFile(folder / "Manifest.db");
}

BackupSummary readBackupSummary(const std::filesystem::path& folder) {
    BackupSummary summary;
    summary.folder = folder;
    if (const auto bytes = readSmallFile(folder / "Info.plist", kInfoPlistLimit)) {
        if (const auto info = PropertyList::parse(*bytes)) {
            summary.deviceName = stringValue(dictItem(info->root(), "Device Name")).value_or("");
            summary.lastBackupDate = dateValue(dictItem(info->root(), "Last Backup Date"));
        }
    }
    if (const std::optional<ManifestPlist> manifest = readManifestPlist(folder)) {
        summary.encrypted = manifest->encrypted;
        if (summary.deviceName.empty())
            summary.deviceName = manifest->deviceName;
    }
    return summary;
}

std::vector<BackupSummary> findBackups(const std::filesystem::path& folder) {
    if (!isFolder(folder)) {
        throw BackupError(BackupError::Kind::NotABackup,
                          folder.string() + " is not a folder, so not an iPhone backup");
    }
    if (looksLikeBackup(folder))
        return {readBackupSummary(folder)};
    std::vector<std::filesystem::path> inside;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        if (isFolder(it->path()) && looksLikeBackup(it->path()))
            inside.push_back(it->path());
    }
    if (inside.empty()) {
        throw BackupError(BackupError::Kind::NotABackup,
                          folder.string() +
                              " is not an iPhone backup: it holds no Manifest.plist, "
                              "nor a backup folder that does");
    }
    std::sort(inside.begin(), inside.end());
    std::vector<BackupSummary> summaries;
    for (const std::filesystem::path& path : inside) summaries.push_back(readBackupSummary(path));
    return summaries;
}

std::string describeBackup(const BackupSummary& summary) {
    return (summary.deviceName.empty() ? std::string("unknown device") : summary.deviceName) +
           ", last backup " +
           (summary.lastBackupDate ? utcText(*summary.lastBackupDate)
                                   : std::string("date unknown"));
}

BackupSummary findSingleBackup(const std::filesystem::path& folder) {
    std::vector<BackupSummary> backups = findBackups(folder);
    if (backups.size() == 1)
        return std::move(backups.front());
    std::string message = folder.string() + " holds " + std::to_string(backups.size()) +
                          " backups; name the one to read:";
    for (const BackupSummary& backup : backups) {
        message += "\n  " + backup.folder.string() + " (" + describeBackup(backup) + ")";
    }
    throw BackupError(BackupError::Kind::SeveralBackups, message);
}

}  // namespace vibeloom::backup
