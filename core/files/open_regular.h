#pragma once
// Opening a path for reading without trusting what sits there: the open never
// blocks (a FIFO put in place of a file would wait for a writer forever) and
// only a regular file is kept open, so a device cannot be read endlessly.
// Callers word their own errors from what was found.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "files/unique_fd.h"

namespace vibeloom::files {

struct OpenedFile {
    enum class Found { Regular, Unreadable, Folder, NotRegular };

    Found found = Found::Unreadable;
    UniqueFd fd;             // open only when found is Regular
    int error = 0;           // errno of a failed open or fstat, also for a folder
    std::uint64_t size = 0;  // bytes, when found is Regular

    bool regular() const noexcept { return found == Found::Regular; }
};

OpenedFile openRegular(const std::filesystem::path& path) noexcept;

// Reads exactly `size` bytes at `offset`; false on an error or at the end of
// the file before that.
bool readAt(int fd, unsigned char* out, std::size_t size, std::uint64_t offset) noexcept;

}  // namespace vibeloom::files
