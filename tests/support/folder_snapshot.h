#pragma once
// Everything a reader could have changed in a folder: each entry's name, size,
// content hash and modification time, and the folder's own modification time.
#include <cstdint>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>

namespace vibeloom::testing {

struct FileState {
    std::uintmax_t size = 0;
    std::size_t contentHash = 0;
    int64_t modifiedNs = 0;
    bool operator==(const FileState&) const = default;
};

struct FolderSnapshot {
    std::map<std::string, FileState> files;
    int64_t folderModifiedNs = 0;
    bool operator==(const FolderSnapshot&) const = default;
};

FolderSnapshot snapshotFolder(const std::filesystem::path& folder);
std::ostream& operator<<(std::ostream& out, const FolderSnapshot& snapshot);

}  // namespace vibeloom::testing
