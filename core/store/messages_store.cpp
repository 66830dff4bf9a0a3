#include "store/messages_store.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>

#include "errors/domain_error.h"
#include "sqlite/read_only_database.h"
#include "sqlite/result_kind.h"
#include "sqlite/table_trust.h"

namespace vibeloom::inline store {
namespace {

// An empty HOME counts as unset. The password entry's folder comes next, and "/" stands in when
// there is no entry either.
std::filesystem::path homeDirectory() {
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return std::filesystem::path("/");
}

void refuseUntrustedTables(const Connection& connection, ErrorCode openErrorCode,
                           const std::string& what) {
    const std::optional<std::string> problem =
        sqlite::untrustedTableProblem(connection,
                                      {"chat", "handle", "message", "chat_message_join",
                                       "chat_handle_join", "chat_recoverable_message_join"},
                                      openErrorCode);
    if (problem)
        throw DomainError(openErrorCode, ErrorKind::notADatabase,
                          what + " is not a " + kMessagesDatabaseWhat + ": " + *problem);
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
    const MessagesOrigin& origin = database.origin();
    Connection connection = origin.openReading(openErrorCode, fallbackMessage, settings);
    refuseUntrustedTables(connection, openErrorCode, origin.description());
    return connection;
}

bool canReadMessagesStore(const MessagesSource& database) {
    return database.origin().canOpen();
}

}  // namespace vibeloom::inline store
