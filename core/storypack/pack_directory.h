#pragma once
#include <filesystem>

namespace vibeloom::inline storypack {

// A new private folder for one pack: <temp>/VibeloomStoryPack-<UUID>, mode
// 0700. The last component is created with mkdir, which fails rather than
// reuse anything already at that path (a symlink planted in a shared temp
// folder included). Throws std::filesystem::filesystem_error.
std::filesystem::path makePackDirectory();

// Makes directory and any missing parents with mode 0700 for the ones it
// creates; an existing folder keeps its mode. Symlinks and ".." in the path
// are resolved by the file system, one component after another. Throws filesystem_error when
// the path or a parent exists but is not a folder.
void createPrivateDirectories(const std::filesystem::path& directory);

}  // namespace vibeloom::inline storypack
