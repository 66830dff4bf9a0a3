/*
 * Opens a path for reading and returns what was found as a value instead of throwing, handing over
 * the descriptor only for a regular file; readAt then fetches exact byte ranges without moving the
 * file position.
 */
#include "files/open_regular.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace vibeloom::files {

OpenedFile openRegular(const std::filesystem::path& path) noexcept {
    OpenedFile opened;
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat st = {};
    if (!fd.valid()) {
        // Saved at once, because the stat below may overwrite errno.
        opened.error = errno;
        // A folder that cannot be opened is still worth naming as one.
        if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            opened.found = OpenedFile::Found::Folder;
        return opened;
    }
    if (::fstat(fd.get(), &st) != 0) {
        opened.error = errno;
        return opened;
    }
    // Nothing failed here, so error stays 0 and found alone tells the caller why there is no
    // descriptor.
    if (!S_ISREG(st.st_mode)) {
        opened.found =
            S_ISDIR(st.st_mode) ? OpenedFile::Found::Folder : OpenedFile::Found::NotRegular;
        return opened;
    }
    // Reads of the regular file that stays open are ordinary blocking ones.
    ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
    opened.found = OpenedFile::Found::Regular;
    opened.fd = std::move(fd);
    opened.size = static_cast<std::uint64_t>(st.st_size);
    return opened;
}

// pread may return less than asked, so the loop moves all three values on: 4 of 10 bytes at offset
// 100 leave 6 to read at 104. A size of 0 succeeds without reading.
bool readAt(int fd, unsigned char* out, std::size_t size, std::uint64_t offset) noexcept {
    while (size > 0) {
        const ssize_t got = ::pread(fd, out, size, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        out += got;
        size -= static_cast<std::size_t>(got);
        offset += static_cast<std::uint64_t>(got);
    }
    return true;
}

}  // namespace vibeloom::files
