#include "files/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vibeloom::files {
namespace {

std::string reason(int error) { return std::strerror(error); }

}  // namespace

RegularFile RegularFile::open(const std::filesystem::path& path, const std::string& what) {
    // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused below.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int error = errno;
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            throw UnreadableFile(path.string() + " is a folder, not a " + what);
        }
        throw UnreadableFile(path.string() + " cannot be read (" + reason(error) + ")");
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const bool folder = S_ISDIR(st.st_mode);
        ::close(fd);
        throw UnreadableFile(path.string() + (folder ? " is a folder, not a " : " is not a regular file, so not a ") +
                             what);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return RegularFile(fd, path, static_cast<std::uintmax_t>(st.st_size));
}

RegularFile::RegularFile(RegularFile&& other) noexcept
    : fd_(other.fd_), path_(std::move(other.path_)), size_(other.size_) {
    other.fd_ = -1;
}

RegularFile::~RegularFile() {
    if (fd_ >= 0) ::close(fd_);
}

std::size_t RegularFile::read(char* buffer, std::size_t capacity) {
    for (;;) {
        const ssize_t got = ::read(fd_, buffer, capacity);
        if (got >= 0) return static_cast<std::size_t>(got);
        if (errno == EINTR) continue;
        throw UnreadableFile(path_.string() + " cannot be read (" + reason(errno) + ")");
    }
}

std::string readRegularFile(const std::filesystem::path& path, const std::string& what, std::size_t maxBytes) {
    RegularFile file = RegularFile::open(path, what);
    if (file.size() > maxBytes) throw UnreadableFile(path.string() + " is too large for a " + what);
    std::string content;
    content.reserve(static_cast<std::size_t>(file.size()));
    char chunk[65536];
    while (const std::size_t got = file.read(chunk, sizeof chunk)) {
        if (content.size() + got > maxBytes) throw UnreadableFile(path.string() + " is too large for a " + what);
        content.append(chunk, got);
    }
    return content;
}

}  // namespace vibeloom::files
