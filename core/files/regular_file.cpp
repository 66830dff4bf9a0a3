/*
 * Reads a regular file through a descriptor and turns each refusal into an UnreadableFile whose
 * text names the path and, where it helps, the expected kind of file. readRegularFile opens the
 * file, checks its size and then collects it in chunks; RegularFile can also be read piece by
 * piece, each read going on where the last one stopped.
 */
#include "files/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vibeloom::files {
namespace {

std::string reason(int error) {
    return std::strerror(error);
}

}  // namespace

RegularFile RegularFile::open(const std::filesystem::path& path, const std::string& what) {
    // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused below.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!fd.valid()) {
        // Kept before stat can change errno, since the message below needs the cause of the failed
        // open.
        const int error = errno;
        struct stat st = {};
        if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            throw UnreadableFile(path.string() + " is a folder, not a " + what);
        }
        throw UnreadableFile(path.string() + " cannot be read (" + reason(error) + ")");
    }
    struct stat st = {};
    // st starts zeroed, so after a failed fstat the folder test is false and the second wording is
    // used.
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        const bool folder = S_ISDIR(st.st_mode);
        throw UnreadableFile(
            path.string() +
            (folder ? " is a folder, not a " : " is not a regular file, so not a ") + what);
    }
    ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
    return RegularFile(std::move(fd), path, static_cast<std::uintmax_t>(st.st_size));
}

// A signal that interrupts the read only repeats it. The result may be shorter than capacity
// before the end, so callers loop until 0; a capacity of 0 would look like the end too.
std::size_t RegularFile::read(char* buffer, std::size_t capacity) {
    for (;;) {
        const ssize_t got = ::read(fd_.get(), buffer, capacity);
        if (got >= 0)
            return static_cast<std::size_t>(got);
        if (errno == EINTR)
            continue;
        throw UnreadableFile(path_.string() + " cannot be read (" + reason(errno) + ")");
    }
}

std::string readRegularFile(const std::filesystem::path& path, const std::string& what,
                            std::size_t maxBytes) {
    RegularFile file = RegularFile::open(path, what);
    // Refusing by size first keeps the reserve below within maxBytes.
    if (file.size() > maxBytes)
        throw UnreadableFile(path.string() + " is too large for a " + what);
    std::string content;
    content.reserve(static_cast<std::size_t>(file.size()));
    char chunk[65536];
    while (const std::size_t got = file.read(chunk, sizeof chunk)) {
        // The file may have grown since its size was taken, so the limit is checked again before
        // each append. A file of exactly maxBytes still passes.
        if (content.size() + got > maxBytes)
            throw UnreadableFile(path.string() + " is too large for a " + what);
        content.append(chunk, got);
    }
    return content;
}

}  // namespace vibeloom::files
