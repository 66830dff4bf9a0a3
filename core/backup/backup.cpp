/*
 * Opens an iPhone backup in two stages: the property lists are read and checked without a
 * password, then the manifest database is opened and searched for the Messages and address book
 * databases and their logs. For an encrypted backup a key must be derived from the password
 * between the stages; it unwraps the class keys, and these unwrap the manifest's own key and then
 * the key of each listed file. The files are registered by name in one VFS, through which the
 * manifest is queried and the databases are opened later. Problems found on the way are thrown as
 * BackupError, whose kind separates a wrong password, missing permission and damage.
 */
#include "backup/backup.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <map>
#include <optional>
#include <string_view>

#include "backup/backup_crypto.h"
#include "backup/backup_log_check.h"
#include "backup/file_record.h"
#include "backup/property_list.h"
#include "errors/domain_error.h"
#include "files/open_regular.h"
#include "sqlite/reading_limits.h"
#include "sqlite/table_trust.h"

namespace vibeloom::backup {
namespace {

// Starts with a slash like the names vfsNameOf() makes; the paths the query admits all begin with
// "Library/", so none can take this name.
constexpr const char* kManifestName = "/Manifest.db";
constexpr std::string_view kMessagesPath = "Library/SMS/sms.db";
constexpr std::string_view kAddressBookPath = "Library/AddressBook/AddressBook.sqlitedb";

// Only the two databases and their logs; `flags` 1 marks plain files.
constexpr const char* kFilesSql =
    "SELECT fileID, relativePath, file FROM Files WHERE domain = 'HomeDomain' AND flags = 1 AND "
    "relativePath IN "
    "('Library/SMS/sms.db', 'Library/SMS/sms.db-wal', 'Library/AddressBook/AddressBook.sqlitedb', "
    "'Library/AddressBook/AddressBook.sqlitedb-wal')";

// Keeps a log beside its database: "Library/SMS/sms.db-wal" becomes "/Library/SMS/sms.db-wal", the
// database's name plus "-wal", which is where SQLite looks for its write-ahead log.
std::string vfsNameOf(std::string_view relativePath) {
    return "/" + std::string(relativePath);
}

std::string vfsNameOf(BackupDatabase database) {
    return vfsNameOf(database == BackupDatabase::Messages ? kMessagesPath : kAddressBookPath);
}

// A fileID is a SHA-1 in hex; anything else could point outside the folder.
bool validFileId(std::string_view id) {
    // The lambda takes unsigned char because std::isxdigit is undefined for negative values, which
    // a plain char can hold.
    return id.size() == 40 &&
           std::all_of(id.begin(), id.end(), [](unsigned char c) { return std::isxdigit(c); });
}

// One row of the manifest's Files table, copied out of SQLite; `record` is still unparsed until
// fileFor() reads it.
struct ManifestRow {
    std::string fileId;
    std::string relativePath;
    std::vector<unsigned char> record;
};

// Never returns, so code after a failed check may rely on the value that was checked.
[[noreturn]] void damagedManifest(const std::filesystem::path& folder, const std::string& detail) {
    throw BackupError(ErrorKind::damaged,
                      "the backup is damaged: " + (folder / "Manifest.db").string() +
                          " cannot be read (" + detail + ")");
}

// Expects the manifest to be registered in `vfs` already. Whatever fails here, from opening to the
// last step, is reported as damage to Manifest.db.
std::vector<ManifestRow> readManifestRows(const BackupVfs& vfs,
                                          const std::filesystem::path& folder) {
    Connection connection;
    if (const int rc = vfs.open(kManifestName, connection); rc != SQLITE_OK) {
        damagedManifest(folder, sqlite::readingErrorMessage(connection.get(), rc));
    }
    std::optional<std::string> problem;
    try {
        // The table is examined before the query on it is prepared. A DomainError from the check
        // is turned into a BackupError, so callers see one type of failure for a bad manifest.
        problem = sqlite::untrustedTableProblem(connection, {"Files"});
    } catch (const DomainError& error) {
        damagedManifest(folder, error.message());
    }
    if (problem)
        damagedManifest(folder, *problem);
    sqlite3_stmt* raw = nullptr;
    if (const int rc = sqlite3_prepare_v2(connection.get(), kFilesSql, -1, &raw, nullptr);
        rc != SQLITE_OK) {
        // The handle has no owner yet at this point, so it is finalized by hand; sqlite3_finalize
        // does nothing for null.
        sqlite3_finalize(raw);
        damagedManifest(folder, sqlite::readingErrorMessage(connection.get(), rc));
    }
    Statement statement = Statement::adopt(raw, ErrorCode::unreported);
    std::vector<ManifestRow> rows;
    for (;;) {
        // Stepped through the raw handle so that the result code is at hand for the damage
        // message.
        const int rc = sqlite3_step(raw);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW)
            damagedManifest(folder, sqlite::readingErrorMessage(connection.get(), rc));
        ManifestRow row{statement.columnText(0), statement.columnText(1), {}};
        const auto* blob = static_cast<const unsigned char*>(sqlite3_column_blob(raw, 2));
        // Copied now because SQLite's pointer lasts only until the next step. For NULL or an empty
        // blob the pointer is null and the length 0, which leaves an empty record for fileFor() to
        // judge.
        row.record.assign(blob, blob + sqlite3_column_bytes(raw, 2));
        rows.push_back(std::move(row));
    }
    return rows;
}

// Stored files are grouped by the first two characters of their id: "ab12..." lies at ab/ab12...
// in the folder. The id must have passed validFileId() first.
std::filesystem::path storedPath(const std::filesystem::path& folder, const std::string& fileId) {
    return folder / fileId.substr(0, 2) / fileId;
}

// Turns a manifest row into a file the VFS can serve. A null `classKeys` stands for an unencrypted
// backup, whose files carry no key; otherwise the record's key is unwrapped with the key of its
// protection class.
BackupFile fileFor(const ManifestRow& row, const std::filesystem::path& folder,
                   const ClassKeys* classKeys) {
    const std::string what = row.relativePath;
    if (!validFileId(row.fileId))
        damagedManifest(folder, "the file id of " + what + " is not valid");
    const std::optional<FileRecord> record = parseFileRecord(row.record);
    if (!record)
        damagedManifest(folder, "the record of " + what + " is not valid");
    BackupFile file{storedPath(folder, row.fileId), std::nullopt, record->size};
    if (!classKeys)
        return file;
    const std::optional<StoredKey> stored = splitStoredKey(record->encryptionKey);
    // A key that does not split is treated like an unknown class, so `stored` is dereferenced only
    // when it holds a value. Both cases, and a failed unwrap, end in the same empty `key`.
    const auto classKey = stored ? classKeys->find(stored->protectionClass) : classKeys->end();
    std::optional<SecretBytes> key =
        classKey == classKeys->end() ? std::nullopt : unwrapKey(classKey->second, stored->wrapped);
    if (!key || key->size() != 32)
        damagedManifest(folder, "the key of " + what + " cannot be unwrapped");
    file.key = std::move(key);
    return file;
}

// Tries to open the file just to learn whether the system denies it. Other errors pass without a
// word and are left to the steps that follow.
void refuseUnreadable(const std::filesystem::path& path) {
    const files::OpenedFile opened = files::openRegular(path);
    if (opened.error == EACCES || opened.error == EPERM)
        throw BackupError(ErrorKind::permissionDenied, "permission denied: " + path.string());
}

// A directory or other special file gives no size, just as a missing one does.
std::optional<uint64_t> plainFileSize(const std::filesystem::path& path) {
    struct stat st = {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return static_cast<uint64_t>(st.st_size);
}

}  // namespace

LockedBackup LockedBackup::read(const std::filesystem::path& folder) {
    // Comes first, since a folder that may not be read could otherwise be taken for one without a
    // Manifest.plist.
    refuseWithoutPermission(folder);
    if (!looksLikeBackup(folder)) {
        throw BackupError(ErrorKind::notADatabase,
                          folder.string() + " is not an iPhone backup: it has no Manifest.plist");
    }
    const std::filesystem::path manifestPath = folder / "Manifest.plist";
    // Info.plist may be absent or unreadable: the empty value is simply passed on to the summary,
    // while the manifest is required.
    const std::optional<InfoPlist> info = readInfoPlist(folder);
    std::optional<ManifestPlist> manifest = readManifestPlist(folder);
    if (!manifest) {
        throw BackupError(ErrorKind::damaged,
                          "the backup is damaged: " + manifestPath.string() + " cannot be read");
    }
    // Later steps lean on this check: Backup::open() dereferences the keybag and the split
    // manifest key without testing them again.
    if (manifest->encrypted && (!manifest->keybag || !splitStoredKey(manifest->manifestKey))) {
        throw BackupError(ErrorKind::damaged, "the backup is damaged: the keys in " +
                                                  manifestPath.string() + " cannot be read");
    }
    // The number of rounds comes from the backup itself and decides how long a derivation runs, so
    // an excessive one is refused before deriveKey() can be called.
    if (manifest->encrypted && !manifest->keybag->derivationWithinBounds()) {
        const Keybag& keybag = *manifest->keybag;
        // Picks which count the message names: the password rounds if they exceed their limit,
        // otherwise the other count with its own limit.
        const bool password =
            keybag.passwordIterations().value_or(0) > Keybag::kMostPasswordIterations;
        throw BackupError(
            ErrorKind::damaged,
            "the backup is damaged: the keybag in " + manifestPath.string() + " asks for " +
                std::to_string(password ? *keybag.passwordIterations() : keybag.iterations()) +
                " rounds of key derivation, far more than any iPhone backup (at most " +
                std::to_string(password ? Keybag::kMostPasswordIterations
                                        : Keybag::kMostIterations) +
                ")");
    }
    LockedBackup locked;
    // The summary reads the manifest, so it has to be made before the next line moves the manifest
    // away.
    locked.summary_ = summarizeBackup(folder, info, manifest);
    locked.manifest_ = std::move(*manifest);
    return locked;
}

// Kept apart from opening, so the lengthy work can be cancelled and its result handed to
// Backup::open(). An unencrypted backup has no keybag to derive from and throws.
SecretBytes LockedBackup::deriveKey(const SecretBytes& password, const Cancelled& cancelled) const {
    if (!manifest_.keybag)
        throw BackupError(ErrorKind::damaged, "the backup is not encrypted, so it has no key");
    return manifest_.keybag->deriveKey(password.view(), cancelled);
}

std::shared_ptr<const Backup> Backup::open(const LockedBackup& locked,
                                           const SecretBytes* derivedKey) {
    const std::filesystem::path& folder = locked.summary().folder;
    std::shared_ptr<Backup> backup(new Backup());
    backup->summary_ = locked.summary();

    // Checked before the size is asked for: stat can succeed on a file that may not be read, and
    // the refusal would then surface later as damage.
    refuseUnreadable(folder / "Manifest.db");
    std::optional<ClassKeys> classKeys;
    if (locked.encrypted()) {
        // A missing key gives the same kind as a wrong password, so a caller can answer both by
        // asking for the password.
        if (!derivedKey) {
            throw BackupError(
                ErrorKind::wrongPassword,
                "the backup in " + folder.string() + " is encrypted: its password is needed");
        }
        classKeys.emplace();
        switch (locked.manifest_.keybag->unwrapClassKeys(*derivedKey, *classKeys)) {
            case Unwrapped::Keys:
                break;
            case Unwrapped::WrongKey:
                throw BackupError(ErrorKind::wrongPassword,
                                  "wrong password for the backup in " + folder.string());
            case Unwrapped::Damaged:
                throw BackupError(ErrorKind::damaged, "the backup is damaged: a class key in " +
                                                          (folder / "Manifest.plist").string() +
                                                          " cannot be unwrapped");
        }
        // LockedBackup::read() has already refused an encrypted manifest whose key does not split,
        // so the value is there.
        const StoredKey stored = *splitStoredKey(locked.manifest_.manifestKey);
        const auto classKey = classKeys->find(stored.protectionClass);
        std::optional<SecretBytes> manifestKey = classKey == classKeys->end()
                                                     ? std::nullopt
                                                     : unwrapKey(classKey->second, stored.wrapped);
        if (!manifestKey || manifestKey->size() != 32) {
            throw BackupError(ErrorKind::damaged,
                              "the backup is damaged: the key of Manifest.db cannot be unwrapped");
        }
        // Needs the key, so it runs before the key is moved into the VFS entry.
        const std::optional<uint64_t> size = paddedPlainSize(folder / "Manifest.db", *manifestKey);
        if (!size)
            damagedManifest(folder, "it is truncated or not encrypted with the backup's key");
        backup->vfs_.addFile(kManifestName, {folder / "Manifest.db", std::move(manifestKey), *size},
                             "Manifest.db");
    } else {
        const std::optional<uint64_t> size = plainFileSize(folder / "Manifest.db");
        if (!size)
            damagedManifest(folder, "it is missing");
        backup->vfs_.addFile(kManifestName, {folder / "Manifest.db", std::nullopt, *size},
                             "Manifest.db");
    }

    // The manifest was registered above, so it can be queried through the VFS. The rows are fully
    // read before the loop begins, and adding files while looping does not disturb the query.
    for (const ManifestRow& row : readManifestRows(backup->vfs_, folder)) {
        BackupFile file = fileFor(row, folder, classKeys ? &*classKeys : nullptr);
        backup->vfs_.addFile(vfsNameOf(row.relativePath), std::move(file), row.relativePath);
    }
    // Only Messages is required; a backup without an address book still opens, and openDatabase()
    // answers for the missing one.
    if (!backup->has(BackupDatabase::Messages)) {
        throw BackupError(ErrorKind::notFound, "the backup in " + folder.string() +
                                                   " holds no Messages database (" +
                                                   std::string(kMessagesPath) + ")");
    }
    // Waits until all rows are registered, because the query sets no order and a log may come
    // before or after its database.
    for (const std::string_view database : {kMessagesPath, kAddressBookPath})
        refuseDamagedLog(backup->vfs_, vfsNameOf(database), std::string(database));
    return backup;
}

bool Backup::has(BackupDatabase database) const {
    return vfs_.hasFile(vfsNameOf(database));
}

// A database the backup lacks is reported by return code instead of a throw, and `out` is reset so
// that no earlier connection stays in it.
int Backup::openDatabase(BackupDatabase database, Connection& out) const {
    if (!has(database)) {
        out = Connection();
        return SQLITE_CANTOPEN;
    }
    return vfs_.open(vfsNameOf(database), out);
}

std::string Backup::describe(BackupDatabase database) const {
    return std::string(database == BackupDatabase::Messages ? "sms.db" : "AddressBook.sqlitedb") +
           " in the iPhone backup " + summary_.folder.string();
}

}  // namespace vibeloom::backup
