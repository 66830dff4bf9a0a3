/*
 * Finds and alters single pieces of a backup on disk. Files are located by the hash of their
 * domain and path, keybag numbers are overwritten inside Manifest.plist, and file records are
 * built as binary plists and stored in Manifest.db. Both functions that change a backup throw when
 * there was nothing to change, so a test cannot go on with an unaltered one.
 */
#include "support/backup_layout.h"

#include <openssl/evp.h>
#include <sqlite3.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "support/hostile_plists.h"

namespace vibeloom::testing {

std::filesystem::path storedFile(const std::filesystem::path& backup,
                                 const std::string& relativePath) {
    const std::string name = "HomeDomain-" + relativePath;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(name.data(), name.size(), digest, &length, EVP_sha1(), nullptr);
    std::string id;
    for (unsigned int i = 0; i < length; ++i) {
        // High half first: the byte 0xAB becomes "ab". The 20 bytes of SHA-1 give 40 digits.
        id += "0123456789abcdef"[digest[i] >> 4];
        id += "0123456789abcdef"[digest[i] & 15];
    }
    return backup / id.substr(0, 2) / id;
}

std::string fileRecord(uint64_t size) {
    // 0x13 marks a binary plist integer of 2^3 = 8 bytes, which follow big-endian: 300 ends in 01
    // 2C.
    std::string sizeObject = "\x13";
    for (int shift = 56; shift >= 0; shift -= 8) sizeObject += static_cast<char>(size >> shift);
    // binaryRef(n) means the object at position n of this list, counted from 0, so inserting one
    // means renumbering the references after it.
    return binaryPlist({
        "\xD2" + binaryRef(1) + binaryRef(2) + binaryRef(3) + binaryRef(4),  // the archive
        binaryAscii("$top"),
        binaryAscii("$objects"),
        "\xD1" + binaryRef(5) + binaryRef(6),  // $top: {root: UID 1}
        binaryArray({7, 8}),                   // $objects: [$null, the root]
        binaryAscii("root"),
        std::string("\x80\x01", 2),
        binaryAscii("$null"),
        "\xD1" + binaryRef(9) + binaryRef(10),  // {Size: size}
        binaryAscii("Size"),
        sizeObject,
    });
}

void setKeybagNumber(const std::filesystem::path& backup, const std::string& tag, uint32_t value) {
    const std::filesystem::path path = backup / "Manifest.plist";
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The tag is followed by its value's length, 4, as a big-endian number. The explicit size
    // keeps the zero bytes in the string.
    const std::string header = tag + std::string("\0\0\0\x04", 4);
    std::size_t found = 0, at = 0;
    while ((at = bytes.find(header, at)) != std::string::npos) {
        at += header.size();
        // Overwrites in place, so the plist's offsets stay valid; 10000 is written as 00 00 27 10.
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (24 - 8 * i));
        ++found;
    }
    if (!found)
        throw std::runtime_error("no " + tag + " in " + path.string());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

void setFileRecord(const std::filesystem::path& backup, const std::string& relativePath,
                   const std::string& record) {
    sqlite3* db = nullptr;
    sqlite3_stmt* statement = nullptr;
    // The chain stops at the first failure, and the cleanup below runs either way. Exactly one
    // changed row is required, so an unknown path counts as a failure.
    const bool done =
        sqlite3_open((backup / "Manifest.db").c_str(), &db) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "UPDATE Files SET file = ?1 WHERE relativePath = ?2", -1, &statement,
                           nullptr) == SQLITE_OK &&
        sqlite3_bind_blob(statement, 1, record.data(), static_cast<int>(record.size()),
                          SQLITE_TRANSIENT) == SQLITE_OK &&
        sqlite3_bind_text(statement, 2, relativePath.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_DONE && sqlite3_changes(db) == 1;
    // The statement goes first, because sqlite3_close refuses a connection that still has one
    // open.
    sqlite3_finalize(statement);
    sqlite3_close(db);
    if (!done)
        throw std::runtime_error("cannot change the record of " + relativePath);
}

}  // namespace vibeloom::testing
