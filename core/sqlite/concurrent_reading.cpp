#include "sqlite/concurrent_reading.h"

#include <sqlite3.h>

namespace vibeloom::inline sqlite {

void configureForConcurrentReading() {
    // SQLITE_MISUSE once SQLite has started: then the statistics stay on.
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
}

}  // namespace vibeloom::inline sqlite
