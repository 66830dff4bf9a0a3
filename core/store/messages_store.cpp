#include "store/messages_store.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <optional>

#include "errors/domain_error.h"
#include "sqlite/read_only_database.h"
#include "sqlite/result_kind.h"
#include "sqlite/table_trust.h"

namespace vibeloom::inline store {
namespace {

std::filesystem::path homeDirectory() {
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return std::filesystem::path("/");
}

constexpr const char* kWhat = "Messages database";

void refuseUntrustedTables(const Connection& connection, ErrorCode openErrorCode,
                           const std::string& path) {
    const std::optional<std::string> problem =
        sqlite::untrustedTableProblem(connection,
                                      {"chat", "handle", "message", "chat_message_join",
                                       "chat_handle_join", "chat_recoverable_message_join"},
                                      openErrorCode);
    if (problem)
        throw DomainError(openErrorCode, ErrorKind::notADatabase,
                          path + " is not a " + kWhat + ": " + *problem);
}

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
        throw DomainError(openErrorCode, ErrorKind::notADatabase, what + " is not a " + kWhat);
}

Connection openBackupMessagesStore(ErrorCode openErrorCode, const std::string& fallbackMessage,
                                   const backup::Backup& source) {
    const std::string what = source.describe(backup::BackupDatabase::Messages);
    Connection connection;
    if (const int rc = source.openDatabase(backup::BackupDatabase::Messages, connection);
        rc != SQLITE_OK) {
        std::string message = connection.errorMessage();
        if (message.empty())
            message = fallbackMessage;
        throw DomainError(openErrorCode, sqlite::resultKind(connection.get(), rc),
                          what + ": " + message);
    }
    refuseNonDatabase(connection, openErrorCode, what);
    refuseUntrustedTables(connection, openErrorCode, what);
    return connection;
}

}  // namespace

std::filesystem::path messagesDatabasePath() {
    return homeDirectory() / "Library" / "Messages" / "chat.db";
}

std::filesystem::path resolveMessagesDatabasePath(const std::filesystem::path& override) {
    const std::filesystem::path chosen = override.empty() ? messagesDatabasePath() : override;
    return sqlite::absolutePath(chosen).value_or(chosen);
}

Connection openMessagesStore(ErrorCode openErrorCode, const std::string& fallbackMessage,
                             const MessagesSource& database,
                             const sqlite::ReadingSettings& settings) {
    if (database.isBackup())
        return openBackupMessagesStore(openErrorCode, fallbackMessage, *database.backup());
    const std::filesystem::path path = resolveMessagesDatabasePath(database.file());
    Connection connection;
    const sqlite::OpenOutcome outcome = sqlite::openReadOnlyDatabase(path, connection, settings);
    if (outcome.refusal) {
        throw DomainError(openErrorCode, sqlite::openFailureKind(outcome, connection),
                          sqlite::refusalMessage(outcome, kWhat));
    }
    if (outcome.code != SQLITE_OK) {
        std::string message = connection.errorMessage();
        if (message.empty())
            message = fallbackMessage;
        const ErrorKind kind = sqlite::openFailureKind(outcome, connection);
        connection.close();
        throw DomainError(openErrorCode, kind, message);
    }
    refuseUntrustedTables(connection, openErrorCode, path.string());
    return connection;
}

bool canReadMessagesStore(const MessagesSource& database) {
    Connection connection;
    if (database.isBackup()) {
        return database.backup()->openDatabase(backup::BackupDatabase::Messages, connection) ==
               SQLITE_OK;
    }
    return sqlite::openReadOnlyDatabase(resolveMessagesDatabasePath(database.file()), connection)
               .code == SQLITE_OK;
}

}  // namespace vibeloom::inline store
