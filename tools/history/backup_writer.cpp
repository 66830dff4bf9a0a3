/*
 * Writes a folder laid out like an iPhone backup around an existing Messages database. writeBackup
 * drives it: given a password it first makes a keybag and class keys, then hands directories and
 * files to ManifestWriter, which stores file contents under hashed names and records each entry in
 * an in-memory database. The address book is built the same way in memory, from given cards or
 * from names made up for the handles in the chat database. Manifest.db can be written only after
 * the last entry, and the property lists need its wrapped key, so they come last. Failures are
 * thrown, and a half-made folder is removed on the way out.
 */
#include "backup_writer.h"

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <plist/plist.h>
#include <sqlite3.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <vector>

#include "sqlite_writer.h"

namespace vibeloom::history {
namespace {

using Bytes = std::vector<unsigned char>;

// Seconds from 1970-01-01 to 2001-01-01 UTC, the zero point of property list dates. Unix time
// 978307260 therefore becomes 60 in date().
constexpr int64_t kAppleEpochUnix = 978307200;
// Protection classes index Keys::classKeys, so they must stay within 1 to 11. The same number is
// stored in front of the wrapped key to tell a reader which class key unwraps it.
constexpr uint32_t kManifestClass = 4;
constexpr uint32_t kFileClass = 3;
constexpr std::string_view kHome = "HomeDomain";

// Errors travel as exceptions, so the destructors of the owners below release contexts, databases
// and property lists while the stack unwinds to the caller's handler.
[[noreturn]] void fail(const std::string& what) {
    throw std::runtime_error("backup: " + what);
}

// Source of the salts, UUIDs and keys. A failing generator ends the backup, so no buffer of
// leftover zeros is ever used as a key.
Bytes randomBytes(std::size_t size) {
    Bytes bytes(size);
    if (RAND_bytes(bytes.data(), static_cast<int>(size)) != 1)
        fail("no random bytes");
    return bytes;
}

// Lower case, high nibble first: the byte 0xAF gives "af". The result serves both as a file name
// and as a database id, so the two always agree in case.
std::string hex(const unsigned char* bytes, std::size_t size) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < size; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

// The id is the SHA-1 of domain, hyphen and path, for instance "HomeDomain-Library/SMS/sms.db",
// written as 40 hex digits. Readers find a file by computing the same hash, so the joined string
// must match byte for byte.
std::string fileIdOf(std::string_view domain, std::string_view relativePath) {
    const std::string name = std::string(domain) + "-" + std::string(relativePath);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(name.data(), name.size(), digest, &length, EVP_sha1(), nullptr) != 1)
        fail("SHA-1 failed");
    return hex(digest, length);
}

struct CipherFree {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using Cipher = std::unique_ptr<EVP_CIPHER_CTX, CipherFree>;

Cipher newCipher() {
    Cipher cipher(EVP_CIPHER_CTX_new());
    if (!cipher)
        fail("no cipher context");
    return cipher;
}

// AES key wrap (RFC 3394) with a 32-byte kek. The key's length must be a multiple of 8 and at
// least 16; the result is 8 bytes longer, so a 32-byte key becomes 40 bytes.
Bytes wrapKey(const Bytes& kek, const Bytes& key) {
    Cipher cipher = newCipher();
    // OpenSSL wants this flag set before a wrap cipher is initialised, so it has to come ahead of
    // EVP_EncryptInit_ex.
    EVP_CIPHER_CTX_set_flags(cipher.get(), EVP_CIPHER_CTX_FLAG_WRAP_ALLOW);
    Bytes out(key.size() + 16);
    int written = 0, last = 0;
    // The null IV selects the standard's default check value. Unwrapping compares it, which is how
    // a reader notices a wrong password.
    if (EVP_EncryptInit_ex(cipher.get(), EVP_aes_256_wrap(), nullptr, kek.data(), nullptr) != 1 ||
        EVP_EncryptUpdate(cipher.get(), out.data(), &written, key.data(),
                          static_cast<int>(key.size())) != 1 ||
        EVP_EncryptFinal_ex(cipher.get(), out.data() + written, &last) != 1) {
        fail("key wrap failed");
    }
    // The buffer was made larger than needed; only the bytes really produced may be kept, since
    // the length is stored along with the key.
    out.resize(static_cast<std::size_t>(written + last));
    return out;
}

// Puts the class in front as four little-endian bytes: class 3 with a 40-byte wrapped key gives 03
// 00 00 00 and then the key, 44 bytes in all. Numbers inside the keybag go the other way round,
// see number().
Bytes withClass(uint32_t protectionClass, const Bytes& wrapped) {
    Bytes out = {static_cast<unsigned char>(protectionClass),
                 static_cast<unsigned char>(protectionClass >> 8),
                 static_cast<unsigned char>(protectionClass >> 16),
                 static_cast<unsigned char>(protectionClass >> 24)};
    out.insert(out.end(), wrapped.begin(), wrapped.end());
    return out;
}

// Yields 32 bytes whatever the digest, the size an AES-256 key needs. The password is passed as
// bytes with its length because makeKeys feeds the binary result of one derivation into the next,
// and that may contain zeros.
Bytes pbkdf2(const EVP_MD* digest, const Bytes& password, const Bytes& salt, uint32_t rounds) {
    Bytes key(32);
    if (PKCS5_PBKDF2_HMAC(reinterpret_cast<const char*>(password.data()),
                          static_cast<int>(password.size()), salt.data(),
                          static_cast<int>(salt.size()), static_cast<int>(rounds), digest, 32,
                          key.data()) != 1) {
        fail("PBKDF2 failed");
    }
    return key;
}

// AES-256-CBC, zero IV, PKCS#7, streamed so that a large history needs
// little memory. `key` empty: copied as it is.
void writeContent(std::istream& in, const std::filesystem::path& out, const Bytes& key) {
    std::ofstream file(out, std::ios::binary | std::ios::trunc);
    if (!file)
        fail("cannot create " + out.string());
    // Stays null for a plain copy; the loop and the final step test this rather than the key.
    Cipher cipher;
    if (!key.empty()) {
        cipher = newCipher();
        // The IV can be constant because callers pass a fresh random key for each file they
        // encrypt, so no key meets it twice.
        const unsigned char iv[16] = {};
        if (EVP_EncryptInit_ex(cipher.get(), EVP_aes_256_cbc(), nullptr, key.data(), iv) != 1)
            fail("AES failed");
    }
    std::vector<char> chunk(1 << 20);
    // CBC may hand back up to a block more than it was given, as bytes held over from the previous
    // call come out with the next.
    Bytes encrypted(chunk.size() + 32);
    for (;;) {
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        // The last read usually falls short and sets the stream's fail state although it delivered
        // data, so the count decides. A file of 1.5 MiB gives 1 MiB, then 512 KiB, then 0, which
        // ends the loop.
        const std::streamsize got = in.gcount();
        if (got <= 0)
            break;
        if (!cipher) {
            file.write(chunk.data(), got);
            continue;
        }
        int written = 0;
        if (EVP_EncryptUpdate(cipher.get(), encrypted.data(), &written,
                              reinterpret_cast<const unsigned char*>(chunk.data()),
                              static_cast<int>(got)) != 1) {
            fail("AES failed");
        }
        file.write(reinterpret_cast<const char*>(encrypted.data()), written);
    }
    if (cipher) {
        int written = 0;
        // Writes the held-over bytes with their padding. There is always at least one padding
        // byte: 20 bytes of input become 32, 16 also become 32, and an empty file becomes 16.
        if (EVP_EncryptFinal_ex(cipher.get(), encrypted.data(), &written) != 1)
            fail("AES failed");
        file.write(reinterpret_cast<const char*>(encrypted.data()), written);
    }
    // Stream errors stick, so this one test also catches a write that failed earlier in the loop.
    if (!file.flush())
        fail("cannot write " + out.string());
}

// ---- property lists ------------------------------------------------------

struct PlistFree {
    // plist_free releases a node with everything below it. Only roots get a Plist owner; a node
    // added to a dictionary or array belongs to that container, and owning it here as well would
    // free it twice.
    void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};
using Plist = std::unique_ptr<void, PlistFree>;

// The new node holds its own copy of the bytes and belongs to the caller until it is put into a
// container.
plist_t data(const Bytes& bytes) {
    return plist_new_data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// The offset from 2001 has to fit 32 signed bits, which reaches to January 2069.
plist_t date(int64_t unix) {
    return plist_new_date(static_cast<int32_t>(unix - kAppleEpochUnix), 0);
}

// Leaves root with the caller. Info.plist is written as XML, the other two lists as binary.
void writePlist(plist_t root, const std::filesystem::path& path, bool binary) {
    char* bytes = nullptr;
    uint32_t length = 0;
    if (binary) {
        plist_to_bin(root, &bytes, &length);
    } else {
        plist_to_xml(root, &bytes, &length);
    }
    if (!bytes)
        fail("cannot encode " + path.string());
    // A failed open is not tested here: it leaves the stream in a failed state, which the check
    // after the flush reports.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes, length);
    // The buffer came from libplist and goes back through the matching function, ahead of the
    // flush check, so that a throw there does not leak it.
    binary ? plist_to_bin_free(bytes) : plist_to_xml_free(bytes);
    if (!file.flush())
        fail("cannot write " + path.string());
}

// An MBFile record as the keyed archiver writes it.
Bytes fileRecord(std::string_view relativePath, uint64_t size, uint32_t protectionClass,
                 bool isFile, const Bytes& storedKey) {
    Plist root(plist_new_dict());
    // References in a keyed archive are indexes into this array, so the order of the appends must
    // match the UIDs used. With a key: 0 "$null", 1 the file, 2 its path, 3 the key object, 4 the
    // class of that object, 5 the MBFile class. Without a key the MBFile class moves up to 3.
    plist_t objects = plist_new_array();
    plist_array_append_item(objects, plist_new_string("$null"));
    plist_t file = plist_new_dict();
    plist_dict_set_item(file, "$class", plist_new_uid(storedKey.empty() ? 3 : 5));
    plist_dict_set_item(file, "RelativePath", plist_new_uid(2));
    // The size of the plain content. An encrypted file on disk is longer because of its padding,
    // and a reader can use this value to cut the decrypted data.
    plist_dict_set_item(file, "Size", plist_new_uint(size));
    plist_dict_set_item(file, "ProtectionClass", plist_new_uint(protectionClass));
    // Unix modes with the type bits included: a regular file with rw-r--r--, or a directory with
    // rwxr-xr-x.
    plist_dict_set_item(file, "Mode", plist_new_uint(isFile ? 0100644 : 040755));
    plist_dict_set_item(file, "Flags", plist_new_uint(0));
    plist_dict_set_item(file, "UserID", plist_new_uint(501));
    plist_dict_set_item(file, "GroupID", plist_new_uint(501));
    plist_dict_set_item(file, "LastModified", plist_new_uint(1751300000));
    // Directories and files of an unencrypted backup have no key, and their records leave the
    // entry out altogether.
    if (!storedKey.empty())
        plist_dict_set_item(file, "EncryptionKey", plist_new_uid(3));
    plist_array_append_item(objects, file);
    plist_array_append_item(objects, plist_new_string(std::string(relativePath).c_str()));
    if (!storedKey.empty()) {
        plist_t keyObject = plist_new_dict();
        plist_dict_set_item(keyObject, "$class", plist_new_uid(4));
        plist_dict_set_item(keyObject, "NS.data", data(storedKey));
        plist_array_append_item(objects, keyObject);
        plist_t dataClass = plist_new_dict();
        plist_dict_set_item(dataClass, "$classname", plist_new_string("NSMutableData"));
        plist_t dataClasses = plist_new_array();
        // From the class itself up to the root class, the order in which a keyed archive lists
        // ancestors.
        for (const char* name : {"NSMutableData", "NSData", "NSObject"}) {
            plist_array_append_item(dataClasses, plist_new_string(name));
        }
        plist_dict_set_item(dataClass, "$classes", dataClasses);
        plist_array_append_item(objects, dataClass);
    }
    plist_t fileClass = plist_new_dict();
    plist_dict_set_item(fileClass, "$classname", plist_new_string("MBFile"));
    plist_t fileClasses = plist_new_array();
    plist_array_append_item(fileClasses, plist_new_string("MBFile"));
    plist_array_append_item(fileClasses, plist_new_string("NSObject"));
    plist_dict_set_item(fileClass, "$classes", fileClasses);
    plist_array_append_item(objects, fileClass);

    plist_t top = plist_new_dict();
    // Points the unarchiver at index 1, the file's dictionary, as the place to start.
    plist_dict_set_item(top, "root", plist_new_uid(1));
    plist_dict_set_item(root.get(), "$version", plist_new_uint(100000));
    plist_dict_set_item(root.get(), "$archiver", plist_new_string("NSKeyedArchiver"));
    plist_dict_set_item(root.get(), "$top", top);
    plist_dict_set_item(root.get(), "$objects", objects);
    char* bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(root.get(), &bytes, &length);
    Bytes out(bytes, bytes + length);
    plist_to_bin_free(bytes);
    return out;
}

// ---- keys ------------------------------------------------------------------

void appendTag(Bytes& out, std::string_view tag, const Bytes& value) {
    out.insert(out.end(), tag.begin(), tag.end());
    const auto length = static_cast<uint32_t>(value.size());
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<unsigned char>(length >> shift));
    out.insert(out.end(), value.begin(), value.end());
}

// Big-endian, as the keybag has it: 10000 becomes 00 00 27 10.
Bytes number(uint32_t value) {
    return {static_cast<unsigned char>(value >> 24), static_cast<unsigned char>(value >> 16),
            static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value)};
}

// The keybag holds the class keys wrapped, for the reader; classKeys holds them in the clear, for
// wrapping file keys while the backup is written. Slot 0 stays empty so that a class number can be
// used as the index.
struct Keys {
    Bytes keybag;
    std::array<Bytes, 12> classKeys;  // by protection class, 1 to 11
};

// Derives a key from the password in two passes, SHA-256 with DPSL and DPIC, then SHA-1 with SALT
// and ITER, and wraps the class keys with it. A reader repeats both passes from the values in the
// keybag, so each salt and count stored must be the one used here.
Keys makeKeys(const std::string& password, const BackupOptions& options) {
    Keys keys;
    const Bytes salt = randomBytes(20);
    const Bytes passwordSalt = randomBytes(20);
    const Bytes first = pbkdf2(EVP_sha256(), Bytes(password.begin(), password.end()), passwordSalt,
                               options.passwordRounds);
    const Bytes derived = pbkdf2(EVP_sha1(), first, salt, options.keyRounds);
    // UUID and WRAP occur both for the bag and for each class, and only position tells them apart.
    // The bag's own items must therefore come before the loop, where each UUID opens a new class
    // block.
    appendTag(keys.keybag, "VERS", number(4));
    appendTag(keys.keybag, "TYPE", number(1));
    appendTag(keys.keybag, "UUID", randomBytes(16));
    appendTag(keys.keybag, "HMCK", randomBytes(40));
    appendTag(keys.keybag, "WRAP", number(0));
    appendTag(keys.keybag, "SALT", salt);
    appendTag(keys.keybag, "ITER", number(options.keyRounds));
    appendTag(keys.keybag, "DPWT", number(1));
    appendTag(keys.keybag, "DPIC", number(options.passwordRounds));
    appendTag(keys.keybag, "DPSL", passwordSalt);
    for (uint32_t protectionClass = 1; protectionClass <= 11; ++protectionClass) {
        // Files use class 3 and the manifest class 4; the other classes get keys too, though
        // nothing in this backup is wrapped with them.
        keys.classKeys[protectionClass] = randomBytes(32);
        appendTag(keys.keybag, "UUID", randomBytes(16));
        appendTag(keys.keybag, "CLAS", number(protectionClass));
        appendTag(keys.keybag, "WRAP", number(2));  // wrapped with the password's key only
        appendTag(keys.keybag, "KTYP", number(0));
        appendTag(keys.keybag, "WPKY", wrapKey(derived, keys.classKeys[protectionClass]));
    }
    return keys;
}

// ---- the address book ----------------------------------------------------

constexpr std::array kFirstNames = {"Ann",    "Ben",   "Chloé", "Dev",    "Eitan",
                                    "Fatima", "Grace", "Hiro",  "Ingrid", "Jonas",
                                    "Kemal",  "Lucía", "Mei",   "Nikolai"};
constexpr std::array kLastNames = {"Okafor", "Park",  "Quint", "Rossi", "Schmidt", "Tanaka",
                                   "Umarov", "Varga", "Weiß",  "Xu",    "Yilmaz",  "Zhou"};

// "+15551234567" as people type it into an address book: "(555) 123-4567".
std::string typedNumber(const std::string& handle, std::size_t index) {
    // Only even indexes are rewritten, so both spellings turn up in one book. The length of 12
    // means "+1" and ten more characters; email addresses, short codes and foreign numbers come
    // back unchanged.
    if (index % 2 == 0 && handle.size() == 12 && handle.rfind("+1", 0) == 0) {
        return "(" + handle.substr(2, 3) + ") " + handle.substr(5, 3) + "-" + handle.substr(8);
    }
    return handle;
}

// Sorted and without duplicates, so the same set of handles always gets the same indexes and
// addressBook gives them the same names.
std::vector<std::string> handlesOf(const std::filesystem::path& chatDb) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(chatDb.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    // Takes ownership before rc is tested, because SQLite normally returns a handle even when
    // opening fails, and that has to be closed too.
    std::unique_ptr<sqlite3, decltype(&sqlite3_close)> db(raw, &sqlite3_close);
    if (rc != SQLITE_OK)
        fail("cannot read " + chatDb.string());
    // Closing the last connection to a WAL database normally checkpoints it and deletes the -wal
    // file. This turns that off so that reading the handles leaves the source's files alone.
    sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(
            raw, "SELECT DISTINCT id FROM handle WHERE id IS NOT NULL AND id != '' ORDER BY id", -1,
            &statement, nullptr) != SQLITE_OK) {
        fail("cannot read the handles of " + chatDb.string());
    }
    std::vector<std::string> handles;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        // The query filters out NULL ids, for which sqlite3_column_text would give a null pointer
        // that std::string cannot take.
        handles.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    }
    sqlite3_finalize(statement);
    return handles;
}

// The whole database file as SQLite would write it, built in memory.
Bytes serialized(sqlite3* db) {
    sqlite3_int64 size = 0;
    // With no flags SQLite returns an allocated copy, which must go back through sqlite3_free.
    // Callers commit first, so the image holds finished tables.
    unsigned char* bytes = sqlite3_serialize(db, "main", &size, 0);
    if (!bytes)
        fail("cannot serialize a database");
    Bytes out(bytes, bytes + size);
    sqlite3_free(bytes);
    return out;
}

// Owns one connection, hence no copying: two owners would close it twice. Statements must be
// finalized before it closes, so declare a Binder after its MemoryDb.
struct MemoryDb {
    MemoryDb() {
        if (sqlite3_open(":memory:", &db) != SQLITE_OK)
            fail("no in-memory database");
    }
    ~MemoryDb() { sqlite3_close(db); }
    MemoryDb(const MemoryDb&) = delete;
    MemoryDb& operator=(const MemoryDb&) = delete;
    void exec(const std::string& sql) const {
        if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
            fail(sqlite3_errmsg(db));
    }
    sqlite3* db = nullptr;
};

// Owns a prepared statement that is filled and run once per row. Parameter positions count from 1,
// and the setters return the object so that calls can be chained.
struct Binder {
    sqlite3_stmt* statement = nullptr;
    Binder(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
            fail(sqlite3_errmsg(db));
    }
    ~Binder() { sqlite3_finalize(statement); }
    Binder(const Binder&) = delete;
    Binder& operator=(const Binder&) = delete;
    Binder& text(int at, const std::string& value) {
        // SQLite makes its own copy, so temporaries may be passed. The length of -1 means the text
        // ends at its first zero byte.
        sqlite3_bind_text(statement, at, value.c_str(), -1, SQLITE_TRANSIENT);
        return *this;
    }
    Binder& integer(int at, int64_t value) {
        sqlite3_bind_int64(statement, at, value);
        return *this;
    }
    Binder& blob(int at, const Bytes& value) {
        sqlite3_bind_blob(statement, at, value.data(), static_cast<int>(value.size()),
                          SQLITE_TRANSIENT);
        return *this;
    }
    void run() {
        // Meant for statements that return no rows; a row would count as a failure here.
        if (sqlite3_step(statement) != SQLITE_DONE)
            fail(sqlite3_errmsg(sqlite3_db_handle(statement)));
        sqlite3_reset(statement);
        // A reset alone keeps the old values. Clearing them turns parameters left unset into NULL,
        // which addressBook relies on: after a person with a nickname, the next row must not
        // inherit it.
        sqlite3_clear_bindings(statement);
    }
};

// Three handles in four are known: named people, a few only by their
// company or nickname, phone numbers partly typed with punctuation.
Bytes addressBook(const std::vector<std::string>& handles) {
    MemoryDb book;
    book.exec(
        "CREATE TABLE ABPerson (ROWID INTEGER PRIMARY KEY AUTOINCREMENT, First TEXT, Last TEXT, "
        "Middle TEXT, "
        "FirstPhonetic TEXT, MiddlePhonetic TEXT, LastPhonetic TEXT, Organization TEXT, Department "
        "TEXT, "
        "Note TEXT, Kind INTEGER, Birthday TEXT, JobTitle TEXT, Nickname TEXT, Prefix TEXT, Suffix "
        "TEXT, "
        "FirstSort TEXT, LastSort TEXT, CreationDate INTEGER, ModificationDate INTEGER, "
        "CompositeNameFallback TEXT, DisplayName TEXT, guid TEXT);"
        "CREATE TABLE ABMultiValue (UID INTEGER PRIMARY KEY, record_id INTEGER, property INTEGER, "
        "identifier INTEGER, label INTEGER, value TEXT, guid TEXT);"
        "CREATE INDEX ABMultiValueRecordIDIndex ON ABMultiValue(record_id);"
        "BEGIN");
    Binder person(
        book.db,
        "INSERT INTO ABPerson (First, Last, Nickname, Organization, Kind) VALUES (?, ?, ?, ?, 0)");
    Binder value(
        book.db,
        "INSERT INTO ABMultiValue (record_id, property, identifier, value) VALUES (?, ?, 0, ?)");
    for (std::size_t i = 0; i < handles.size(); ++i) {
        // Indexes 3, 7, 11 and so on get no record, which leaves some handles without a name.
        if (i % 4 == 3)
            continue;
        // The first match decides. Index 5 becomes only "Studio Tanaka", index 9 only the nickname
        // "Jonasy"; the rest get a first and a last name.
        if (i % 13 == 5) {
            person.text(4, "Studio " + std::string(kLastNames[i % kLastNames.size()]));
        } else if (i % 11 == 9) {
            person.text(3, std::string(kFirstNames[i % kFirstNames.size()]) + "y");
        } else {
            person.text(1, kFirstNames[i % kFirstNames.size()]);
            // Seven shares no factor with the twelve surnames, so they all take their turn, in
            // another order than the first names. The index at the end keeps full names distinct:
            // 1 gives "Ben" and "Varga 1".
            person.text(
                2, std::string(kLastNames[(i * 7) % kLastNames.size()]) + " " + std::to_string(i));
        }
        person.run();
        const bool email = handles[i].find('@') != std::string::npos;
        // Links the address to the person just inserted. The id has to be read before value.run(),
        // whose own insert replaces it. Property 3 marks a phone number and 4 an email address.
        value.integer(1, sqlite3_last_insert_rowid(book.db))
            .integer(2, email ? 4 : 3)
            .text(3, email ? handles[i] : typedNumber(handles[i], i));
        value.run();
    }
    book.exec("COMMIT");
    Bytes bytes = serialized(book.db);
    // Bytes 18 and 19 of the SQLite header are the write and read format versions, where 2 means
    // WAL. They are patched in the image because an in-memory database cannot be switched to WAL.
    bytes[18] = bytes[19] = 2;  // WAL mode, as on the phone, checkpointed
    return bytes;
}

// The given people, each with all their addresses under one record.
Bytes addressBook(const std::vector<ContactCard>& cards) {
    MemoryDb book;
    book.exec(
        "CREATE TABLE ABPerson (ROWID INTEGER PRIMARY KEY AUTOINCREMENT, First TEXT, Last TEXT, "
        "Middle TEXT, Organization TEXT, Kind INTEGER, Nickname TEXT);"
        "CREATE TABLE ABMultiValue (UID INTEGER PRIMARY KEY, record_id INTEGER, property INTEGER, "
        "identifier INTEGER, label INTEGER, value TEXT, guid TEXT);"
        "CREATE INDEX ABMultiValueRecordIDIndex ON ABMultiValue(record_id);"
        "BEGIN");
    Binder person(book.db, "INSERT INTO ABPerson (First, Last, Kind) VALUES (?, ?, 0)");
    Binder value(
        book.db,
        "INSERT INTO ABMultiValue (record_id, property, identifier, value) VALUES (?, ?, ?, ?)");
    for (std::size_t i = 0; i < cards.size(); ++i) {
        // A card without phones or emails still gets its person row.
        person.text(1, cards[i].firstName).text(2, cards[i].lastName);
        person.run();
        // Kept in a variable because each address inserted below changes the last row id.
        const int64_t record = sqlite3_last_insert_rowid(book.db);
        // Runs on from phones to emails, so addresses stay distinct within a person: two phones
        // and one email get 0, 1 and 2.
        int64_t identifier = 0;
        for (const std::string& phone : cards[i].phones) {
            value.integer(1, record).integer(2, 3).integer(3, identifier++);
            // The card's index decides the spelling, so the phones of one person are all treated
            // alike.
            value.text(4, typedNumber(phone, i));
            value.run();
        }
        for (const std::string& email : cards[i].emails) {
            value.integer(1, record).integer(2, 4).integer(3, identifier++).text(4, email);
            value.run();
        }
    }
    book.exec("COMMIT");
    Bytes bytes = serialized(book.db);
    bytes[18] = bytes[19] = 2;
    return bytes;
}

// ---- the manifest ----------------------------------------------------------

struct Entry {
    std::string relativePath;
    // When false, source and content are ignored and the entry becomes a row without a stored
    // file. For a file, source wins over content if it is set.
    bool isFile = true;
    std::optional<std::filesystem::path> source;  // a file on disk
    Bytes content;                                // else these bytes
};

// Call add() once for each entry, then finish() once. The rows gather in one open transaction in
// memory, while file contents go to disk at once.
class ManifestWriter {
  public:
    ManifestWriter(const std::filesystem::path& folder, const Keys* keys)
        : folder_(folder), keys_(keys) {
        db_.exec(
            "CREATE TABLE Files (fileID TEXT PRIMARY KEY, domain TEXT, relativePath TEXT, flags "
            "INTEGER, "
            "file BLOB);"
            "CREATE INDEX FilesDomainIdx ON Files(domain);"
            "CREATE INDEX FilesRelativePathIdx ON Files(relativePath);"
            "CREATE INDEX FilesFlagsIdx ON Files(flags);"
            "CREATE TABLE Properties (key TEXT PRIMARY KEY, value BLOB);"
            "BEGIN");
        // Prepared only now because SQLite compiles a statement against existing tables.
        insert_ = std::make_unique<Binder>(db_.db, "INSERT INTO Files VALUES (?, ?, ?, ?, ?)");
    }

    void add(const Entry& entry) {
        // The id names the stored file and is also the primary key, so adding the same path twice
        // fails at the insert.
        const std::string id = fileIdOf(kHome, entry.relativePath);
        uint64_t size = 0;
        Bytes storedKey;
        if (entry.isFile) {
            // Left empty when there are no keys, which makes writeContent copy the bytes
            // unchanged.
            Bytes fileKey;
            if (keys_) {
                fileKey = randomBytes(32);
                // Only the wrapped form of the file's key is kept, inside its record; the plain
                // key is gone once the content is written.
                storedKey = withClass(kFileClass, wrapKey(keys_->classKeys[kFileClass], fileKey));
            }
            // Files are spread over subfolders named after the first two digits of their id.
            // Several files may share one, and an existing folder is no error.
            std::filesystem::create_directories(folder_ / id.substr(0, 2));
            const std::filesystem::path out = folder_ / id.substr(0, 2) / id;
            if (entry.source) {
                std::ifstream in(*entry.source, std::ios::binary);
                if (!in)
                    fail("cannot read " + entry.source->string());
                writeContent(in, out, fileKey);
                size = std::filesystem::file_size(*entry.source);
            } else {
                std::istringstream in(std::string(entry.content.begin(), entry.content.end()));
                writeContent(in, out, fileKey);
                size = entry.content.size();
            }
        }
        insert_->text(1, id)
            .text(2, std::string(kHome))
            .text(3, entry.relativePath)
            .integer(4, entry.isFile ? 1 : 2)
            .blob(5, fileRecord(entry.relativePath, size, kFileClass, entry.isFile, storedKey));
        insert_->run();
    }

    // Manifest.db, encrypted with its own key when the backup is.
    Bytes finish(Bytes& manifestKey) {
        // Finalizes the insert statement, after which add() can no longer be called. manifestKey
        // is assigned only for an encrypted backup and otherwise stays as the caller passed it.
        insert_.reset();
        db_.exec("COMMIT");
        const Bytes plain = serialized(db_.db);
        std::istringstream in(std::string(plain.begin(), plain.end()));
        if (keys_) {
            const Bytes key = randomBytes(32);
            // The manifest cannot hold its own key, so the key goes back to the caller, wrapped
            // under class 4, and ends up in Manifest.plist.
            manifestKey = withClass(kManifestClass, wrapKey(keys_->classKeys[kManifestClass], key));
            writeContent(in, folder_ / "Manifest.db", key);
        } else {
            writeContent(in, folder_ / "Manifest.db", {});
        }
        return plain;
    }

  private:
    std::filesystem::path folder_;
    // Borrowed, so it must outlive the writer. Null means an unencrypted backup.
    const Keys* keys_;
    MemoryDb db_;
    // Declared after db_ and so destroyed before it, which finalizes the statement ahead of the
    // close even when an exception cuts the work short.
    std::unique_ptr<Binder> insert_;
};

void writeInfoPlists(const std::filesystem::path& folder, const BackupOptions& options,
                     const Keys* keys, const Bytes& manifestKey) {
    // Hashes "device-" and the name, so the same device name gives the same id in each backup.
    // Info.plist and the Lockdown dictionary must carry the same one.
    const std::string deviceId = fileIdOf("device", options.deviceName);
    Plist info(plist_new_dict());
    plist_dict_set_item(info.get(), "Device Name", plist_new_string(options.deviceName.c_str()));
    plist_dict_set_item(info.get(), "Display Name", plist_new_string(options.deviceName.c_str()));
    plist_dict_set_item(info.get(), "Last Backup Date", date(options.lastBackupUnix));
    plist_dict_set_item(info.get(), "Product Type", plist_new_string("iPhone14,2"));
    plist_dict_set_item(info.get(), "Product Version", plist_new_string("17.5.1"));
    plist_dict_set_item(info.get(), "Target Identifier", plist_new_string(deviceId.c_str()));
    plist_dict_set_item(info.get(), "Unique Identifier", plist_new_string(deviceId.c_str()));
    writePlist(info.get(), folder / "Info.plist", false);

    Plist manifest(plist_new_dict());
    plist_dict_set_item(manifest.get(), "IsEncrypted", plist_new_bool(keys != nullptr));
    plist_dict_set_item(manifest.get(), "Version", plist_new_string("10.0"));
    plist_dict_set_item(manifest.get(), "Date", date(options.lastBackupUnix));
    plist_dict_set_item(manifest.get(), "WasPasscodeSet", plist_new_bool(1));
    plist_t lockdown = plist_new_dict();
    plist_dict_set_item(lockdown, "DeviceName", plist_new_string(options.deviceName.c_str()));
    plist_dict_set_item(lockdown, "ProductVersion", plist_new_string("17.5.1"));
    plist_dict_set_item(lockdown, "UniqueDeviceID", plist_new_string(deviceId.c_str()));
    plist_dict_set_item(manifest.get(), "Lockdown", lockdown);
    plist_dict_set_item(manifest.get(), "Applications", plist_new_dict());
    // Where a reader begins: the password opens the keybag, its class 4 key unwraps ManifestKey,
    // and that decrypts Manifest.db, whose records hold the file keys.
    if (keys) {
        plist_dict_set_item(manifest.get(), "BackupKeyBag", data(keys->keybag));
        plist_dict_set_item(manifest.get(), "ManifestKey", data(manifestKey));
    }
    writePlist(manifest.get(), folder / "Manifest.plist", true);

    Plist status(plist_new_dict());
    plist_dict_set_item(status.get(), "IsFullBackup", plist_new_bool(1));
    plist_dict_set_item(status.get(), "Version", plist_new_string("3.3"));
    plist_dict_set_item(status.get(), "BackupState", plist_new_string("new"));
    plist_dict_set_item(status.get(), "SnapshotState", plist_new_string("finished"));
    plist_dict_set_item(status.get(), "Date", date(options.lastBackupUnix));
    writePlist(status.get(), folder / "Status.plist", true);
}

bool nonEmpty(const std::filesystem::path& path) {
    std::error_code ec;
    // A missing file simply gives false, since the error code overload does not throw.
    return std::filesystem::is_regular_file(path, ec) && std::filesystem::file_size(path, ec) > 0;
}

// Removes the half-written folder unless disarmed.
class Remover {
  public:
    explicit Remover(std::filesystem::path path) : path_(std::move(path)) {}
    ~Remover() {
        if (armed_) {
            // Takes the error code overload because an exception leaving a destructor during
            // unwinding would end the program.
            std::error_code ec;
            std::filesystem::remove_all(path_, ec);
        }
    }
    void disarm() { armed_ = false; }

  private:
    std::filesystem::path path_;
    bool armed_ = true;
};

}  // namespace

// Needs a folder path that does not exist yet and a chatDb that is a regular file, and throws
// otherwise. Both are checked before anything is created.
void writeBackup(const std::filesystem::path& folder, const std::filesystem::path& chatDb,
                 const BackupOptions& options) {
    std::error_code ec;
    if (std::filesystem::exists(folder, ec))
        fail(folder.string() + " exists already");
    if (!std::filesystem::is_regular_file(chatDb, ec))
        fail(chatDb.string() + " is not a file");
    std::filesystem::create_directories(folder);
    // Armed only once the folder is known to be new, so a folder that was there before is never
    // deleted. Being declared ahead of the writer, it also runs after the writer is gone.
    Remover remover(folder);

    std::optional<Keys> keys;
    if (options.password)
        keys = makeKeys(*options.password, options);
    // The writer keeps a pointer into keys, which is declared first and therefore outlives it.
    ManifestWriter manifest(folder, keys ? &*keys : nullptr);
    for (const char* directory :
         {"Library", "Library/SMS", "Library/AddressBook", "Library/Preferences"}) {
        manifest.add({directory, false, std::nullopt, {}});
    }
    manifest.add({"Library/SMS/sms.db", true, chatDb, {}});
    // In WAL mode recent messages may exist only in the -wal file, so sms.db alone could lack
    // them. Missing or empty companions are left out.
    for (const char* companion : {"-wal", "-shm"}) {
        const std::filesystem::path path = chatDb.string() + companion;
        if (nonEmpty(path))
            manifest.add({std::string("Library/SMS/sms.db") + companion, true, path, {}});
    }
    // Given cards take precedence; otherwise people are made up for the handles found in chatDb.
    if (options.addressBook) {
        manifest.add(
            {"Library/AddressBook/AddressBook.sqlitedb", true, std::nullopt,
             options.cards ? addressBook(*options.cards) : addressBook(handlesOf(chatDb))});
    }
    const std::string preferences =
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict/></plist>\n";
    manifest.add({"Library/Preferences/com.apple.MobileSMS.plist", true, std::nullopt,
                  Bytes(preferences.begin(), preferences.end())});
    Bytes manifestKey;
    // Must follow the last add() and precede writeInfoPlists, which stores the key it returns.
    manifest.finish(manifestKey);
    writeInfoPlists(folder, options, keys ? &*keys : nullptr, manifestKey);
    // The last step, so a failure while writing the property lists still removes the folder.
    remover.disarm();
}

}  // namespace vibeloom::history
