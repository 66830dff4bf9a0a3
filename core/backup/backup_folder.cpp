/*
 * Locates backup folders and describes them for people. Both searches go through backupFolders,
 * which checks permission, accepts the folder itself if it looks like a backup, and otherwise
 * looks one level down; it goes by file presence alone. Property lists are read only afterwards,
 * to build summaries: for every entry in findBackups, but in findSingleBackup only when several
 * backups must be told apart. A property list that cannot be read costs a summary some details,
 * whereas a folder without a backup is an error.
 */
#include "backup/backup_folder.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <string_view>
#include <system_error>

#include "backup/backup_error.h"
#include "backup/info_plist.h"
#include "backup/manifest_plist.h"

namespace vibeloom::backup {
namespace {

// stat follows symbolic links, so a link to a regular file counts. Every failure reads as false, a
// denied permission included, which is why backupFolders calls refuseWithoutPermission before
// relying on this.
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
    // A date whose year does not fit std::tm makes gmtime_r return null.
    if (!gmtime_r(&seconds, &utc))
        return "date unknown";
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M UTC", &utc);
    return text;
}

// A name or folder from the backup on a line of its own in a list: a line
// break in it could pass for another entry.
std::string visible(std::string_view text) {
    std::string out;
    for (const char c : text) {
        // Without the cast, bytes from 0x80 up could be negative where char is signed and be
        // escaped, spoiling UTF-8 names. A line feed becomes the four characters \x0A, which with
        // the terminator fill `escape` exactly.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7F) {
            out += c;
            continue;
        }
        char escape[5];
        std::snprintf(escape, sizeof escape, "\\x%02X", byte);
        out += escape;
    }
    return out;
}

}  // namespace

void refuseWithoutPermission(const std::filesystem::path& folder) {
    struct stat st = {};
    // stat needs search permission on the folder, not read permission on the file, so this tests
    // access to the folder's contents. A missing file gives ENOENT and passes; whether there is a
    // backup is decided later.
    if (::stat((folder / "Manifest.plist").c_str(), &st) != 0 &&
        (errno == EACCES || errno == EPERM))
        throw BackupError(ErrorKind::permissionDenied, "permission denied: " + folder.string());
}

bool looksLikeBackup(const std::filesystem::path& folder) {
    return isRegularFile(folder / "Manifest.plist") || isRegularFile(folder / "Manifest.db");
}

BackupSummary summarizeBackup(const std::filesystem::path& folder,
                              const std::optional<InfoPlist>& info,
                              const std::optional<ManifestPlist>& manifest) {
    BackupSummary summary;
    summary.folder = folder;
    if (info) {
        summary.deviceName = info->deviceName;
        summary.lastBackupDate = info->lastBackupDate;
    }
    if (manifest) {
        summary.encrypted = manifest->encrypted;
        // Only fills a gap: a name from Info.plist wins over the one in Manifest.plist.
        if (summary.deviceName.empty())
            summary.deviceName = manifest->deviceName;
    }
    return summary;
}

BackupSummary readBackupSummary(const std::filesystem::path& folder) {
    // Opening the backup says what is wrong with these; a list only shows less.
    auto tolerant = [](auto read) -> decltype(read()) {
        // The declared return type lets nullopt convert to the optional that `read` returns. Only
        // BackupError is absorbed; anything else, such as running out of memory, still reaches the
        // caller.
        try {
            return read();
        } catch (const BackupError&) {
            return std::nullopt;
        }
    };
    return summarizeBackup(folder, tolerant([&] { return readInfoPlist(folder); }),
                           tolerant([&] { return readManifestPlist(folder); }));
}

namespace {

// `folder` itself or the backup folders directly inside it, in name order,
// without reading any of their files.
std::vector<std::filesystem::path> backupFolders(const std::filesystem::path& folder) {
    if (!isFolder(folder)) {
        // An empty name would otherwise be the start of a sentence.
        throw BackupError(ErrorKind::notADatabase,
                          (folder.empty() ? std::string("\"\"") : folder.string()) +
                              " is not a folder, so not an iPhone backup");
    }
    // Has to precede looksLikeBackup, which would answer false for a folder it may not search and
    // lead to the wrong message below.
    refuseWithoutPermission(folder);
    if (looksLikeBackup(folder))
        return {folder};
    std::vector<std::filesystem::path> inside;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        if (isFolder(it->path()) && looksLikeBackup(it->path()))
            inside.push_back(it->path());
    }
    // Tested before the empty check, so that a folder that may not be listed is not reported as
    // holding no backup.
    if (ec == std::errc::permission_denied || ec == std::errc::operation_not_permitted) {
        throw BackupError(ErrorKind::permissionDenied, "permission denied: " + folder.string());
    }
    if (inside.empty()) {
        throw BackupError(ErrorKind::notADatabase,
                          folder.string() +
                              " is not an iPhone backup: it holds no Manifest.plist, "
                              "nor a backup folder that does");
    }
    // Directory iteration has no defined order; sorting makes lists and messages repeatable.
    std::sort(inside.begin(), inside.end());
    return inside;
}

}  // namespace

std::vector<BackupSummary> findBackups(const std::filesystem::path& folder) {
    std::vector<BackupSummary> summaries;
    for (const std::filesystem::path& path : backupFolders(folder))
        summaries.push_back(readBackupSummary(path));
    return summaries;
}

std::string describeBackup(const BackupSummary& summary) {
    return (summary.deviceName.empty() ? std::string("unknown device") : summary.deviceName) +
           ", last backup " +
           (summary.lastBackupDate ? utcText(*summary.lastBackupDate)
                                   : std::string("date unknown"));
}

std::filesystem::path findSingleBackup(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> folders = backupFolders(folder);
    // The one entry may be `folder` itself or a single backup inside it. backupFolders throws
    // rather than return nothing, so past this point there are at least two.
    if (folders.size() == 1)
        return std::move(folders.front());
    std::string message = folder.string() + " holds " + std::to_string(folders.size()) +
                          " backups; name the one to read:";
    for (const std::filesystem::path& path : folders) {
        const BackupSummary backup = readBackupSummary(path);
        // The description is escaped as well as the path, since the device name in it comes from
        // the backup's own files.
        message +=
            "\n  " + visible(backup.folder.string()) + " (" + visible(describeBackup(backup)) + ")";
    }
    throw BackupError(ErrorKind::other, message);
}

}  // namespace vibeloom::backup
