#pragma once
// Writes into a destination folder that may already hold files of the same
// name, e.g. a user's chosen folder or a previous pack. A new file is made
// beside the destination and renamed over it, so readers never see half a
// file and an existing symlink is replaced itself, never written through.
// A folder at the destination name is never removed: that is an error.
//
// The new bytes are kept in an unnamed file until they are complete, so a
// killed writer leaves nothing behind; a hidden ".NAME.UUID.partial" left by
// an older or interrupted writer of the same name is removed.
//
// Both throw std::filesystem::filesystem_error (with the destination path)
// on failure; the message names the cause, e.g. "is a folder".
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace vibeloom::files {

// Bytes the hidden name (".", ".", a UUID and ".partial") adds to a file's
// name, and so the longest name a replacing write can give a file within
// the file system's 255-byte limit for one name.
inline constexpr std::size_t kPendingNameExtraBytes = 46;
inline constexpr std::size_t kMaxReplaceableNameBytes = 255 - kPendingNameExtraBytes;

// Access bits a new file is made with (the umask still applies); 0600 for
// files only their owner may read.
inline constexpr unsigned kSharedFileMode = 0666;
inline constexpr unsigned kPrivateFileMode = 0600;

// Writes bytes to directory/fileName and returns that path.
std::filesystem::path writeFileReplacing(const std::filesystem::path& directory,
                                         const std::string& fileName, std::string_view bytes,
                                         unsigned mode = kSharedFileMode);

// Copies the regular file source (following a symlink at source) to
// directory/fileName, same rules as above, and returns that path.
std::filesystem::path copyFileReplacing(const std::filesystem::path& source,
                                        const std::filesystem::path& directory,
                                        const std::string& fileName);

}  // namespace vibeloom::files
