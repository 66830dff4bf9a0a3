/*
 * Replaces a file in one step, from bytes in memory or from another file. Both functions use a
 * PendingFile in a fixed order: construct, write, commit. Until the rename in commit succeeds the
 * old destination is untouched, and an exception on the way lets the destructor remove the partial
 * file. Errors while writing name the destination, not the temporary path.
 */
#include "storypack/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

#include "files/unique_fd.h"
#include "text/uuid.h"

namespace vibeloom::storypack {
namespace fs = std::filesystem;
using files::UniqueFd;
namespace {

[[noreturn]] void throwError(const std::string& what, const fs::path& path, int error) {
    throw fs::filesystem_error(what, path, std::error_code(error, std::generic_category()));
}

// A uniquely named file beside the destination that is removed again unless
// it has been renamed into place.
class PendingFile {
public:
    // For "a.png" the path is ".a.png.<UUID>.partial". O_EXCL makes the open fail if that name
    // exists, even as a symlink, so the destructor never unlinks a file that this object did not
    // create.
    PendingFile(const fs::path& directory, const std::string& fileName)
        : path_(directory / ("." + fileName + "." + text::makeUuid() + ".partial")) {
        fd_ = UniqueFd(::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (!fd_.valid()) throwError("Cannot write " + fileName, directory / fileName, errno);
    }
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;
    ~PendingFile() {
        if (!committed_) ::unlink(path_.c_str());
    }

    // write may take fewer bytes than offered: if 40960 of 65536 are taken, the next round offers
    // the remaining 25536. A return of 0 is reported as EIO, so the loop cannot spin without
    // progress.
    void write(std::string_view bytes, const fs::path& destination) {
        while (!bytes.empty()) {
            const ssize_t written = ::write(fd_.get(), bytes.data(), bytes.size());
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) throwError("Cannot write", destination, written < 0 ? errno : EIO);
            bytes.remove_prefix(static_cast<size_t>(written));
        }
    }

    // rename replaces a file or a symlink itself, never the symlink's target.
    void commit(const fs::path& destination, const std::string& fileName) {
        // Closed before the rename because some file systems report a write error only at close;
        // the old file then stays in place.
        if (fd_.close() != 0) throwError("Cannot write", destination, errno);
        struct stat existing {};
        // lstat looks at the name itself, so a symlink to a folder does not count as a folder and
        // is replaced.
        if (::lstat(destination.c_str(), &existing) == 0 && S_ISDIR(existing.st_mode))
            throwError("Cannot replace " + fileName + ": a folder of that name is in the way",
                       destination, EISDIR);
        if (::rename(path_.c_str(), destination.c_str()) != 0)
            throwError("Cannot replace " + fileName, destination, errno);
        // Set only after the rename, so each earlier throw still leads to the unlink.
        committed_ = true;
    }

private:
    fs::path path_;
    UniqueFd fd_;
    bool committed_ = false;
};

}  // namespace

fs::path writeFileReplacing(const fs::path& directory, const std::string& fileName,
                            std::string_view bytes) {
    const fs::path destination = directory / fileName;
    PendingFile pending(directory, fileName);
    pending.write(bytes, destination);
    pending.commit(destination, fileName);
    return destination;
}

fs::path copyFileReplacing(const fs::path& source, const fs::path& directory,
                           const std::string& fileName) {
    const fs::path destination = directory / fileName;
    UniqueFd input(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (!input.valid()) throwError("Cannot read", source, errno);
    struct stat sourceStatus {};
    // Checks the opened descriptor rather than the path, so the file tested is the very one read
    // below.
    if (::fstat(input.get(), &sourceStatus) != 0) throwError("Cannot read", source, errno);
    if (!S_ISREG(sourceStatus.st_mode)) throwError("Cannot read", source, EINVAL);

    // Created only once the source has passed its checks. An empty source still commits an empty
    // file.
    PendingFile pending(directory, fileName);
    char buffer[1 << 16];
    for (;;) {
        const ssize_t count = ::read(input.get(), buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) throwError("Cannot read", source, errno);
        if (count == 0) break;
        pending.write(std::string_view(buffer, static_cast<size_t>(count)), destination);
    }
    pending.commit(destination, fileName);
    return destination;
}

}  // namespace vibeloom::storypack
