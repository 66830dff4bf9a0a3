#include "store/messages_store.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>

#include "errors/domain_error.h"
#include "sqlite/read_only_database.h"
#include "sqlite/table_trust.h"

namespace vibeloom::inline store {
namespace {

constexpr int kBusyTimeoutMs = 1500;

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
    const std::optional<std::string> problem = sqlite::untrustedTableProblem(
        connection, {"chat", "handle", "message", "chat_message_join", "chat_handle_join",
                     "chat_recoverable_message_join"});
    if (problem)
        throw DomainError(openErrorCode, path + " is not a " + kWhat + ": " + *problem);
}

Connection openBackupMessagesStore(ErrorCode openErrorCode, const std::string& fallbackMessage,
                                   const backup::Backup& source) {
    Connection connection;
    if (source.openDatabase(backup::BackupDatabase::Messages, connection) != SQLITE_OK) {
        std::string message = connection.errorMessage();
        if (message.empty())
            message = fallbackMessage;
        throw DomainError(openErrorCode, message);
    }
    sqlite3_busy_timeout(connection.get(), kBusyTimeoutMs);
    refuseUntrustedTables(connection, openErrorCode,
                          source.describe(backup::BackupDatabase::Messages));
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
                             const MessagesSource& database) {
    if (database.isBackup())
        return openBackupMessagesStore(openErrorCode, fallbackMessage, *database.backup());
    const std::filesystem::path path = resolveMessagesDatabasePath(database.file());
    Connection connection;
    const sqlite::OpenOutcome outcome = sqlite::openReadOnlyDatabase(path, connection);
    if (outcome.refusal) {
        throw DomainError(openErrorCode, sqlite::refusalMessage(outcome, kWhat));
    }
    if (outcome.code != SQLITE_OK) {
        std::string message = connection.errorMessage();
        if (message.empty())
            message = fallbackMessage;
        connection.close();
        throw DomainError(openErrorCode, message);
    }
    sqlite3_busy_timeout(connection.get(), kBusyTimeoutMs);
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

double messageDateToReferenceSeconds(int64_t value) {
    return value > 1'000'000'000 ? static_cast<double>(value) / 1e9 : static_cast<double>(value);
}

double messageDateToUnixSeconds(int64_t value) {
    return messageDateToReferenceSeconds(value) + kMessagesEpochOffsetSeconds;
}

Instant messageDateToInstant(int64_t value) {
    return Instant(std::chrono::duration<double>(messageDateToUnixSeconds(value)));
}

}  // namespace vibeloom::inline store
