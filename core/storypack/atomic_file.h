#pragma once
// Writes into a destination folder that may already hold files of the same
// name, e.g. a user's chosen folder or a previous pack. A new file is made
// beside the destination and renamed over it, so readers never see half a
// file and an existing symlink is replaced itself, never written through.
// A folder at the destination name is never removed: that is an error.
//
// Both throw std::filesystem::filesystem_error (with the destination path)
// on failure; the message names the cause, e.g. "is a folder".
#include <filesystem>
#include <string>
#include <string_view>

namespace vibeloom::storypack {

// Writes bytes to directory/fileName and returns that path.
std::filesystem::path writeFileReplacing(const std::filesystem::path& directory,
                                         const std::string& fileName, std::string_view bytes);

// Copies the regular file source (following a symlink at source) to
// directory/fileName, same rules as above, and returns that path.
std::filesystem::path copyFileReplacing(const std::filesystem::path& source,
                                        const std::filesystem::path& directory,
                                        const std::string& fileName);

}  // namespace vibeloom::storypack
