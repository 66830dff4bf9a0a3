/*
 * Opens a Messages database kept as a file on disk, read-only, and turns a failed open into a
 * DomainError with the caller's code. Each operation resolves the stored path again, so no result
 * is kept between calls.
 */
#include "store/chat_db_origin.h"

#include "errors/domain_error.h"
#include "sqlite/read_only_database.h"
#include "sqlite/result_kind.h"
#include "store/messages_store.h"

namespace vibeloom::inline store {

Connection ChatDbOrigin::openReading(ErrorCode openErrorCode, const std::string& fallbackMessage,
                                     const sqlite::ReadingSettings& settings) const {
    const std::filesystem::path path = resolveMessagesDatabasePath(file_);
    Connection connection;
    const sqlite::OpenOutcome outcome = sqlite::openReadOnlyDatabase(path, connection, settings);
    // A refusal is tested before the SQLite code because its message comes from the outcome, not
    // from the connection.
    if (outcome.refusal) {
        throw DomainError(openErrorCode, sqlite::openFailureKind(outcome, connection),
                          sqlite::refusalMessage(outcome, kMessagesDatabaseWhat));
    }
    if (outcome.code != SQLITE_OK) {
        std::string message = connection.errorMessage();
        if (message.empty())
            message = fallbackMessage;
        // The kind, like the message above, is read from the connection, so both must be taken
        // before it is closed.
        const ErrorKind kind = sqlite::openFailureKind(outcome, connection);
        connection.close();
        throw DomainError(openErrorCode, kind, message);
    }
    return connection;
}

bool ChatDbOrigin::canOpen() const {
    Connection connection;
    return sqlite::openReadOnlyDatabase(resolveMessagesDatabasePath(file_), connection).code ==
           SQLITE_OK;
}

std::string ChatDbOrigin::description() const {
    return resolveMessagesDatabasePath(file_).string();
}

std::vector<std::filesystem::path> ChatDbOrigin::changingFiles() const {
    const std::filesystem::path path = resolveMessagesDatabasePath(file_);
    // concat changes the path it is called on, hence the copy: "chat.db" yields "chat.db" and
    // "chat.db-wal".
    return {path, std::filesystem::path(path).concat("-wal")};
}

std::shared_ptr<const contacts::AddressBook> ChatDbOrigin::addressBook(
    std::function<contacts::AuthorizationStatus()>) const {
    return nullptr;
}

std::string ChatDbOrigin::addressBookDescription() const {
    return {};
}

}  // namespace vibeloom::inline store
