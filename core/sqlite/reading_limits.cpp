#include "sqlite/reading_limits.h"

#include <cstdint>

namespace vibeloom::inline sqlite {
namespace {

// Often enough to stop within a millisecond or so, rarely enough that
// reading the clock costs nothing measurable.
constexpr int kInstructionsPerCheck = 10000;

int64_t steadyMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The deadline travels as the handler's context value itself, so the
// connection carries nothing that would need owning or freeing.
int pastDeadline(void* deadline) {
    return steadyMilliseconds() > static_cast<int64_t>(reinterpret_cast<intptr_t>(deadline)) ? 1
                                                                                             : 0;
}

}  // namespace

int configureForReading(Connection& connection, const ReadingSettings& settings) {
    sqlite3* db = connection.get();
    if (!db)
        return SQLITE_MISUSE;
    const int rc = sqlite3_exec(db, "PRAGMA temp_store = MEMORY", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        return rc;
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, kMaxValueBytes);
    sqlite3_busy_timeout(db, static_cast<int>(settings.busyTimeout.count()));
    const int64_t end = steadyMilliseconds() + settings.deadline.count();
    sqlite3_progress_handler(db, kInstructionsPerCheck, pastDeadline,
                             reinterpret_cast<void*>(static_cast<intptr_t>(end)));
    return SQLITE_OK;
}

std::string readingErrorMessage(sqlite3* db, int resultCode) {
    // Prepares report only the primary code; the connection keeps the full one.
    if (db && (resultCode & 0xFF) == SQLITE_READONLY &&
        sqlite3_extended_errcode(db) == SQLITE_READONLY_ROLLBACK) {
        const char* file = sqlite3_db_filename(db, "main");
        const std::string name = file && *file ? std::string(file) : std::string("the database");
        const std::string what = name + "-journal holds a change that was never finished";
        return what + ", and undoing it would write to " + name +
               ": copy the database again once the program that writes it has closed it";
    }
    switch (resultCode & 0xFF) {
        case SQLITE_INTERRUPT:
            return "reading stopped: the database took longer than " +
                   std::to_string(kReadingDeadline.count() / 60) +
                   " minutes, far longer than any real history";
        case SQLITE_TOOBIG:
            return "the database holds a value larger than " +
                   std::to_string(kMaxValueBytes / (1024 * 1024)) +
                   " MB, more than any real message or name";
        default:
            break;
    }
    const char* message = db ? sqlite3_errmsg(db) : nullptr;
    return message ? std::string(message) : std::string(sqlite3_errstr(resultCode));
}

}  // namespace vibeloom::inline sqlite
