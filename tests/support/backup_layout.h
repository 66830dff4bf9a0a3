#pragma once
// Where a backup keeps its files, for tests that change one of them.
#include <cstdint>
#include <filesystem>
#include <string>

namespace vibeloom::testing {

// A HomeDomain file: <folder>/<first two of its SHA-1 file id>/<file id>.
std::filesystem::path storedFile(const std::filesystem::path& backup,
                                 const std::string& relativePath);

// Sets the four-byte value of a keybag tag (ITER, DPIC, …) in the binary
// Manifest.plist the backup writer writes, which keeps the keybag's bytes
// as they are. Every occurrence of the tag changes.
void setKeybagNumber(const std::filesystem::path& backup, const std::string& tag, uint32_t value);

// A file record as Manifest.db holds one in an unencrypted backup: a keyed
// archive whose root object holds the plain size.
std::string fileRecord(uint64_t size);

// Replaces the Manifest.db record of a HomeDomain file in an unencrypted backup.
void setFileRecord(const std::filesystem::path& backup, const std::string& relativePath,
                   const std::string& record);

}  // namespace vibeloom::testing
