/*
 * Puts a finished file at its destination in one step, from bytes in memory or copied from another
 * regular file. Both public functions build a PendingFile, which clears stale leftovers and opens
 * a new file in the destination folder, then fill it through write and end with commit. A throw
 * before the final link or rename leaves the destination as it was. namedPath_ tells the
 * destructor what to undo: while it is empty, there is no hidden name to unlink.
 */
#include "files/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <system_error>
#include <utility>

#include "files/open_regular.h"
#include "files/unique_fd.h"
#include "text/uuid.h"

namespace vibeloom::files {
namespace fs = std::filesystem;
using files::UniqueFd;
namespace {

constexpr std::string_view kPendingSuffix = ".partial";
constexpr std::size_t kUuidLength = 36;

[[noreturn]] void throwError(const std::string& what, const fs::path& path, int error) {
    throw fs::filesystem_error(what, path, std::error_code(error, std::generic_category()));
}

// For a.txt this gives .a.txt. followed by a UUID and .partial. isPendingNameOf takes the same
// shape apart, so the two must change together.
std::string pendingName(const std::string& fileName) {
    return "." + fileName + "." + text::makeUuid() + std::string(kPendingSuffix);
}

// Two dots, 36 UUID characters and 8 for .partial make 46, which leaves 255 - 46 = 209 bytes for
// the file's own name.
static_assert(1 + 1 + kUuidLength + 8 == kPendingNameExtraBytes);

// Wants groups of 8, 4, 4, 4 and 12 capital hex digits; lower-case ones are refused.
bool isUpperUuid(std::string_view text) {
    if (text.size() != kUuidLength)
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool hyphenPlace = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphenPlace ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
            return false;
    }
    return true;
}

bool isPendingNameOf(std::string_view entry, const std::string& fileName) {
    // With the length settled first, the cuts below stay in range: for a.txt the entry must have 5
    // + 46 = 51 bytes, and 45 remain once the first dot and the name are gone.
    if (entry.size() != fileName.size() + kPendingNameExtraBytes)
        return false;
    if (!entry.starts_with(".") || entry.substr(1, fileName.size()) != fileName)
        return false;
    entry.remove_prefix(1 + fileName.size());
    return entry.starts_with(".") && entry.ends_with(kPendingSuffix) &&
           isUpperUuid(entry.substr(1, kUuidLength));
}

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

// A writer killed between linking and renaming left its hidden file behind;
// only regular files of exactly that name pattern are ours to remove.
void removeStalePendingFiles(const fs::path& directory, const std::string& fileName) {
    std::unique_ptr<DIR, DirCloser> dir(::opendir(directory.c_str()));
    if (!dir)
        return;  // the write itself reports an unusable folder
    while (const dirent* entry = ::readdir(dir.get())) {
        if (!isPendingNameOf(entry->d_name, fileName))
            continue;
        // A symlink is judged as itself, not by its target, so it is left alone. A failed unlink
        // is ignored and the scan goes on.
        struct stat status = {};
        if (::fstatat(::dirfd(dir.get()), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(status.st_mode))
            ::unlinkat(::dirfd(dir.get()), entry->d_name, 0);
    }
}

// linkUnnamedTo names the file through /proc/self/fd, so without that folder an unnamed file could
// not be put in place.
bool canLinkUnnamedFiles() {
    return ::access("/proc/self/fd", X_OK) == 0;
}

// The new file's bytes, written where no one sees them: an unnamed file in
// the destination folder where the system has them (nothing can outlive a
// killed process), else a hidden file beside the destination that is removed
// again unless it has been renamed into place.
class PendingFile {
  public:
    PendingFile(const fs::path& directory, const std::string& fileName,
                unsigned mode = kSharedFileMode)
        : directory_(directory), fileName_(fileName), destination_(directory / fileName) {
        removeStalePendingFiles(directory_, fileName_);
        if (canLinkUnnamedFiles())
            fd_ = UniqueFd(::open(directory_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
        // Also reached when the file system refuses O_TMPFILE. O_EXCL makes the open below fail
        // rather than reuse something already at that name.
        if (!fd_.valid()) {
            namedPath_ = directory_ / pendingName(fileName_);
            fd_ = UniqueFd(::open(namedPath_.c_str(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
            if (!fd_.valid()) {
                const int error = errno;
                namedPath_.clear();
                throwError("Cannot write " + fileName_, destination_, error);
            }
        }
    }
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;
    ~PendingFile() {
        if (!namedPath_.empty())
            ::unlink(namedPath_.c_str());
    }

    void write(std::string_view bytes) {
        while (!bytes.empty()) {
            // write may take only part of the bytes, so the rest goes round again; a result of 0
            // counts as EIO, or the loop might never end.
            const ssize_t written = ::write(fd_.get(), bytes.data(), bytes.size());
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                throwError("Cannot write", destination_, written < 0 ? errno : EIO);
            bytes.remove_prefix(static_cast<size_t>(written));
        }
    }

    // rename replaces a file or a symlink itself, never the symlink's target.
    void commit() {
        // lstat does not follow a symlink, so a link to a folder is replaced like any other link,
        // while a real folder is refused.
        struct stat existing = {};
        if (::lstat(destination_.c_str(), &existing) == 0 && S_ISDIR(existing.st_mode))
            throwError("Cannot replace " + fileName_ + ": a folder of that name is in the way",
                       destination_, EISDIR);
        if (namedPath_.empty()) {
            // Linked straight to its name when nothing is there yet; else it
            // gets a hidden name for the moment it takes to rename it over.
            if (linkUnnamedTo(destination_))
                return closeChecked();
            // linkat never overwrites, so an existing destination leads here. The name is stored
            // before linking so that the destructor removes it if a later step throws.
            namedPath_ = directory_ / pendingName(fileName_);
            if (!linkUnnamedTo(namedPath_)) {
                const int error = errno;
                namedPath_.clear();
                throwError("Cannot write " + fileName_, destination_, error);
            }
        }
        // Closing before the rename means that an error reported only at close still leaves the
        // old file in place.
        closeChecked();
        if (::rename(namedPath_.c_str(), destination_.c_str()) != 0)
            throwError("Cannot replace " + fileName_, destination_, errno);
        namedPath_.clear();
    }

  private:
    bool linkUnnamedTo(const fs::path& name) {
        // The /proc entry is itself a symlink; AT_SYMLINK_FOLLOW links the open file behind it.
        const std::string self = "/proc/self/fd/" + std::to_string(fd_.get());
        return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
    }

    void closeChecked() {
        if (fd_.close() != 0)
            throwError("Cannot write", destination_, errno);
    }

    fs::path directory_;
    std::string fileName_;
    fs::path destination_;
    fs::path namedPath_;  // the hidden name while one exists
    UniqueFd fd_;
};

}  // namespace

fs::path writeFileReplacing(const fs::path& directory, const std::string& fileName,
                            std::string_view bytes, unsigned mode) {
    PendingFile pending(directory, fileName, mode);
    pending.write(bytes);
    pending.commit();
    return directory / fileName;
}

fs::path copyFileReplacing(const fs::path& source, const fs::path& directory,
                           const std::string& fileName) {
    // The source is checked before PendingFile exists, so an unreadable one leaves the destination
    // folder untouched. error is 0 when something opened but was not a regular file, hence EINVAL.
    OpenedFile input = openRegular(source);
    if (!input.regular())
        throwError("Cannot read", source, input.error ? input.error : EINVAL);

    PendingFile pending(directory, fileName);
    char buffer[1 << 16];
    for (;;) {
        const ssize_t count = ::read(input.fd.get(), buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            throwError("Cannot read", source, errno);
        if (count == 0)
            break;
        pending.write(std::string_view(buffer, static_cast<size_t>(count)));
    }
    pending.commit();
    return directory / fileName;
}

}  // namespace vibeloom::files
