#include "store/backup_origin.h"

#include <cstring>

#include "contacts/backup_address_book.h"
#include "errors/domain_error.h"
#include "sqlite/read_only_database.h"
#include "sqlite/result_kind.h"

namespace vibeloom::inline store {
namespace {

// An empty file would open as an empty database, and another kind of file
// (with the backup's log beside it) fails only later and in other words:
// both are refused by their first bytes, as a chat.db is, read through the
// backup's own file layer.
void refuseNonDatabase(const Connection& connection, ErrorCode openErrorCode,
                       const std::string& what) {
    static constexpr char kHeader[] = "SQLite format 3";  // 16 bytes with its NUL
    sqlite3_file* file = nullptr;
    char header[sizeof kHeader] = {};
    const bool sqlite = sqlite3_file_control(connection.get(), "main", SQLITE_FCNTL_FILE_POINTER,
                                             &file) == SQLITE_OK &&
                        file && file->pMethods &&
                        file->pMethods->xRead(file, header, sizeof header, 0) == SQLITE_OK &&
                        std::memcmp(header, kHeader, sizeof kHeader) == 0;
    if (!sqlite)
        throw DomainError(openErrorCode, ErrorKind::notADatabase,
                          what + " is not a " + kMessagesDatabaseWhat);
}

}  // namespace

Connection BackupOrigin::openReading(ErrorCode openErrorCode, const std::string& fallbackMessage,
                                     const sqlite::ReadingSettings&) const {
    const std::string what = description();
    Connection connection;
    if (const int rc = backup_->openDatabase(backup::BackupDatabase::Messages, connection);
        rc != SQLITE_OK) {
        std::string message = connection.errorMessage();
        if (message.empty())
            message = fallbackMessage;
        throw DomainError(openErrorCode, sqlite::resultKind(connection.get(), rc),
                          what + ": " + message);
    }
    refuseNonDatabase(connection, openErrorCode, what);
    return connection;
}

bool BackupOrigin::canOpen() const {
    Connection connection;
    return backup_->openDatabase(backup::BackupDatabase::Messages, connection) == SQLITE_OK;
}

std::string BackupOrigin::description() const {
    return backup_->describe(backup::BackupDatabase::Messages);
}

std::vector<std::filesystem::path> BackupOrigin::changingFiles() const {
    return {};
}

std::shared_ptr<const contacts::AddressBook> BackupOrigin::addressBook(
    std::function<contacts::AuthorizationStatus()> status) const {
    if (!backup_->has(backup::BackupDatabase::AddressBook))
        return nullptr;
    return std::make_shared<contacts::BackupAddressBook>(backup_, std::move(status));
}

std::string BackupOrigin::addressBookDescription() const {
    if (!backup_->has(backup::BackupDatabase::AddressBook))
        return {};
    return backup_->describe(backup::BackupDatabase::AddressBook);
}

}  // namespace vibeloom::inline store
