#include "files/regular_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "files/open_regular.h"

namespace vibeloom::files {
namespace {

std::string reason(int error) {
    return std::strerror(error);
}

}  // namespace

RegularFile RegularFile::open(const std::filesystem::path& path, const std::string& what) {
    OpenedFile opened = openRegular(path);
    switch (opened.found) {
        case OpenedFile::Found::Regular:
            return RegularFile(std::move(opened.fd), path, opened.size);
        case OpenedFile::Found::Folder:
            throw UnreadableFile(path.string() + " is a folder, not a " + what);
        case OpenedFile::Found::NotRegular:
            throw UnreadableFile(path.string() + " is not a regular file, so not a " + what);
        case OpenedFile::Found::Unreadable:
            break;
    }
    throw UnreadableFile(path.string() + " cannot be read (" + reason(opened.error) + ")");
}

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
    if (file.size() > maxBytes)
        throw UnreadableFile(path.string() + " is too large for a " + what);
    std::string content;
    content.reserve(static_cast<std::size_t>(file.size()));
    char chunk[65536];
    while (const std::size_t got = file.read(chunk, sizeof chunk)) {
        if (content.size() + got > maxBytes)
            throw UnreadableFile(path.string() + " is too large for a " + what);
        content.append(chunk, got);
    }
    return content;
}

}  // namespace vibeloom::files
