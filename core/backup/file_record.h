#pragma once
// One file's record in Manifest.db (Files.file): a keyed-archiver binary
// property list whose root object holds Size, ProtectionClass and, in an
// encrypted backup, EncryptionKey (the protection class as 4 little-endian
// bytes, then the RFC 3394-wrapped key).
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vibeloom::backup {

struct FileRecord {
    uint64_t size = 0;
    std::optional<uint32_t> protectionClass;
    std::vector<unsigned char> encryptionKey;  // as stored, class prefix included
};

// Empty when the bytes are not such an archive or the root has no Size.
std::optional<FileRecord> parseFileRecord(std::span<const unsigned char> bytes);

// The protection class prefix of a stored key, and the wrapped key after it.
struct StoredKey {
    uint32_t protectionClass = 0;
    std::span<const unsigned char> wrapped;
};
std::optional<StoredKey> splitStoredKey(std::span<const unsigned char> stored);

}  // namespace vibeloom::backup
