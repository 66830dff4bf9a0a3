/*
 * Loads property lists and reads typed values out of their nodes. readSmallFile() brings a file
 * into memory under a size limit, and parse() checks the bytes before libplist builds a tree from
 * them. The value functions accept a null node and answer empty for a node of another type, so a
 * lookup by dictItem() can be passed straight to them and a missing key needs no check of its own.
 */
#include "backup/property_list.h"

#include <cerrno>
#include <limits>

#include "backup/backup_error.h"

#include "files/open_regular.h"

namespace vibeloom::backup {
namespace {

// libplist before 2.3 counts dates from 2001-01-01, as Apple does.
constexpr int64_t kAppleEpochUnixSeconds = 978307200;

}  // namespace

std::optional<PropertyList> PropertyList::parse(std::span<const unsigned char> bytes,
                                                const PropertyListLimits& limits) {
    // libplist takes a 32-bit length; refusing larger input here keeps the cast below from cutting
    // the size short.
    if (bytes.empty() || bytes.size() > std::numeric_limits<uint32_t>::max())
        return std::nullopt;
    // Runs before libplist sees the bytes, so input beyond the limits never reaches its parser.
    const std::optional<PropertyListFormat> format = checkPropertyListBounds(bytes, limits);
    if (!format)
        return std::nullopt;
    // The parser of the format checked, never one guessed from the bytes again.
    plist_t root = nullptr;
    const char* data = reinterpret_cast<const char*>(bytes.data());
    const auto size = static_cast<uint32_t>(bytes.size());
    if (*format == PropertyListFormat::Binary)
        plist_from_bin(data, size, &root);
    else
        plist_from_xml(data, size, &root);
    if (!root)
        return std::nullopt;
    return PropertyList(root);
}

std::optional<std::vector<unsigned char>> readSmallFile(const std::filesystem::path& path,
                                                        std::uintmax_t limit) {
    const files::OpenedFile opened = files::openRegular(path);
    if (opened.error == EACCES || opened.error == EPERM)
        throw BackupError(ErrorKind::permissionDenied, "permission denied: " + path.string());
    // The size is tested before the buffer is allocated, so `limit` also caps the memory used.
    if (!opened.regular() || opened.size > limit)
        return std::nullopt;
    std::vector<unsigned char> bytes(static_cast<std::size_t>(opened.size));
    if (!files::readAt(opened.fd.get(), bytes.data(), bytes.size(), 0))
        return std::nullopt;
    return bytes;
}

plist_t dictItem(plist_t dict, const char* key) {
    if (!dict || plist_get_node_type(dict) != PLIST_DICT)
        return nullptr;
    // The node still belongs to the dictionary: callers must not free it, nor use it after the
    // tree is gone.
    return plist_dict_get_item(dict, key);
}

std::optional<std::string> stringValue(plist_t node) {
    if (!node || plist_get_node_type(node) != PLIST_STRING)
        return std::nullopt;
    uint64_t length = 0;
    const char* text = plist_get_string_ptr(node, &length);
    if (!text)
        return std::nullopt;
    // Copied by length, so the string outlives the tree and keeps any embedded zero byte.
    return std::string(text, static_cast<std::size_t>(length));
}

std::optional<std::vector<unsigned char>> dataValue(plist_t node) {
    if (!node || plist_get_node_type(node) != PLIST_DATA)
        return std::nullopt;
    uint64_t length = 0;
    const char* data = plist_get_data_ptr(node, &length);
    // Null with a length of zero is simply empty data and gives an empty vector, not an empty
    // optional.
    if (!data && length)
        return std::nullopt;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    return std::vector<unsigned char>(bytes, bytes + length);
}

std::optional<uint64_t> unsignedValue(plist_t node) {
    if (!node || plist_get_node_type(node) != PLIST_UINT)
        return std::nullopt;
    uint64_t value = 0;
    plist_get_uint_val(node, &value);
    return value;
}

std::optional<bool> boolValue(plist_t node) {
    if (!node || plist_get_node_type(node) != PLIST_BOOLEAN)
        return std::nullopt;
    uint8_t value = 0;
    plist_get_bool_val(node, &value);
    return value != 0;
}

std::optional<std::chrono::system_clock::time_point> dateValue(plist_t node) {
    if (!node || plist_get_node_type(node) != PLIST_DATE)
        return std::nullopt;
    int32_t seconds = 0, microseconds = 0;
    plist_get_date_val(node, &seconds, &microseconds);
    // The 64-bit epoch constant makes the sum 64-bit, so late dates do not overflow the 32-bit
    // count. A stored 86400, one day after the start of 2001, becomes Unix time 978393600.
    return std::chrono::system_clock::time_point(
        std::chrono::seconds(kAppleEpochUnixSeconds + seconds) +
        std::chrono::microseconds(microseconds));
}

}  // namespace vibeloom::backup
