#pragma once
// Reading a file the user named (a contacts file, the settings file) without
// trusting what sits at the path: a FIFO would block the reader forever and a
// device could be read endlessly, so only regular files are read.
#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "files/unique_fd.h"

namespace vibeloom::files {

class UnreadableFile : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// An open, read-only regular file; closed on destruction.
class RegularFile {
  public:
    // `what` names the expected kind in error texts ("vCard file"). Throws
    // UnreadableFile for a missing or unreadable path, a folder, or anything
    // that is not a regular file.
    static RegularFile open(const std::filesystem::path& path, const std::string& what);

    RegularFile(RegularFile&&) noexcept = default;

    // Up to `capacity` bytes; 0 at the end. Throws UnreadableFile.
    std::size_t read(char* buffer, std::size_t capacity);
    std::uintmax_t size() const { return size_; }

  private:
    RegularFile(UniqueFd fd, std::filesystem::path path, std::uintmax_t size)
        : fd_(std::move(fd)), path_(std::move(path)), size_(size) {}
    UniqueFd fd_;
    std::filesystem::path path_;
    std::uintmax_t size_ = 0;
};

// The whole file, refused when larger than maxBytes.
std::string readRegularFile(const std::filesystem::path& path, const std::string& what,
                            std::size_t maxBytes);

}  // namespace vibeloom::files
