/*
 * Turns the archived property list of one file into a FileRecord, and splits a stored key into its
 * class and wrapped part. An archive keeps its objects in one array and links them by index, so
 * parseFileRecord finds the root through "$top" and then follows such links for the values that
 * need it.
 */
#include "backup/file_record.h"

#include "backup/property_list.h"

namespace vibeloom::backup {
namespace {

// "$objects"[uid], following a UID reference.
plist_t archivedObject(plist_t objects, plist_t reference) {
    // The type is checked first because index would otherwise stay 0 and pick the array's first
    // object.
    if (!reference || plist_get_node_type(reference) != PLIST_UID)
        return nullptr;
    uint64_t index = 0;
    plist_get_uid_val(reference, &index);
    // The index comes from the data, so it is bounded by the array; this also makes the narrowing
    // cast below lossless.
    if (index >= plist_array_get_size(objects))
        return nullptr;
    return plist_array_get_item(objects, static_cast<uint32_t>(index));
}

// NSData is archived inline or as an object holding NS.data.
std::optional<std::vector<unsigned char>> archivedData(plist_t objects, plist_t node) {
    // Two steps in order: a reference is followed first, and if it leads to a dictionary, the
    // bytes are taken from inside it.
    if (node && plist_get_node_type(node) == PLIST_UID)
        node = archivedObject(objects, node);
    if (node && plist_get_node_type(node) == PLIST_DICT)
        node = dictItem(node, "NS.data");
    return dataValue(node);
}

}  // namespace

std::optional<FileRecord> parseFileRecord(std::span<const unsigned char> bytes) {
    const std::optional<PropertyList> list = PropertyList::parse(bytes);
    if (!list)
        return std::nullopt;
    const plist_t objects = dictItem(list->root(), "$objects");
    if (!objects || plist_get_node_type(objects) != PLIST_ARRAY)
        return std::nullopt;
    const plist_t root = archivedObject(objects, dictItem(dictItem(list->root(), "$top"), "root"));
    const std::optional<uint64_t> size = unsignedValue(dictItem(root, "Size"));
    if (!size)
        return std::nullopt;
    FileRecord record;
    record.size = *size;
    if (const std::optional<uint64_t> protection =
            unsignedValue(dictItem(root, "ProtectionClass"))) {
        record.protectionClass = static_cast<uint32_t>(*protection);
    }
    if (const plist_t key = dictItem(root, "EncryptionKey")) {
        std::optional<std::vector<unsigned char>> stored = archivedData(objects, key);
        // A missing key leaves encryptionKey empty, while one that is present but unreadable
        // rejects the whole record.
        if (!stored)
            return std::nullopt;
        record.encryptionKey = std::move(*stored);
    }
    return record;
}

std::optional<StoredKey> splitStoredKey(std::span<const unsigned char> stored) {
    // At least one byte must follow the four byte prefix. The bytes 03 00 00 00 give class 3.
    if (stored.size() <= 4)
        return std::nullopt;
    const uint32_t protectionClass = uint32_t{stored[0]} | (uint32_t{stored[1]} << 8) |
                                     (uint32_t{stored[2]} << 16) | (uint32_t{stored[3]} << 24);
    // The wrapped part is a view into the caller's bytes, which must outlive the result.
    return StoredKey{protectionClass, stored.subspan(4)};
}

}  // namespace vibeloom::backup
