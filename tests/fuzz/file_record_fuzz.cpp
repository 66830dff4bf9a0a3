// libFuzzer entry: a Manifest.db file record is read from a backup anyone
// could have made; parsing it must never crash, read outside it or keep
// more than it holds.
#include <cstddef>
#include <cstdint>
#include <span>

#include "backup/file_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto record =
        vibeloom::backup::parseFileRecord(std::span<const unsigned char>(data, size));
    if (!record)
        return 0;
    if (record->encryptionKey.size() > size)
        __builtin_trap();
    if (const auto stored = vibeloom::backup::splitStoredKey(record->encryptionKey);
        stored && stored->wrapped.size() + 4 != record->encryptionKey.size()) {
        __builtin_trap();
    }
    return 0;
}
