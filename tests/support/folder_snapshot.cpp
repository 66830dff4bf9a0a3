/*
 * Records the state of a folder's direct entries so that two snapshots, taken before and after
 * some work, can be compared with == and printed when they differ. Subfolders are listed but not
 * entered.
 */
#include "support/folder_snapshot.h"

#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <iterator>

namespace vibeloom::testing {
namespace {

int64_t modifiedNs(const std::filesystem::path& path) {
    struct stat st = {};
    // lstat reads a symbolic link's own time, not its target's. A path that cannot be read gives
    // -1.
    if (::lstat(path.c_str(), &st) != 0)
        return -1;
    return int64_t{st.st_mtim.tv_sec} * 1'000'000'000 + st.st_mtim.tv_nsec;
}

}  // namespace

FolderSnapshot snapshotFolder(const std::filesystem::path& folder) {
    FolderSnapshot snapshot;
    snapshot.folderModifiedNs = modifiedNs(folder);
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        FileState state;
        state.modifiedNs = modifiedNs(entry.path());
        // Other entries, such as subfolders, keep size 0 and hash 0 and are compared by name and
        // time.
        if (entry.is_regular_file()) {
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
            state.size = bytes.size();
            // std::hash promises equal results only within one run of a program, so snapshots are
            // not for storing.
            state.contentHash = std::hash<std::string>()(bytes);
        }
        snapshot.files[entry.path().filename().string()] = state;
    }
    return snapshot;
}

std::ostream& operator<<(std::ostream& out, const FolderSnapshot& snapshot) {
    out << "{folder mtime " << snapshot.folderModifiedNs;
    for (const auto& [name, state] : snapshot.files) {
        out << "; " << name << " size " << state.size << " hash " << state.contentHash << " mtime "
            << state.modifiedNs;
    }
    return out << "}";
}

}  // namespace vibeloom::testing
