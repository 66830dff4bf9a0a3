#pragma once
// A backup's database logs judged as a chat.db's are (sqlite/write_ahead_log.h),
// on the bytes SQLite would read: decrypted, through the backup's own VFS.
#include <string>

#include "backup/backup_vfs.h"

namespace vibeloom::backup {

// Throws BackupError(Damaged) naming the log when `database`'s -wal is in
// the VFS and is damaged. `relativePath` names the database in the message.
// Nothing to judge (no log, or a database without an SQLite header, which
// SQLite itself refuses) passes.
void refuseDamagedLog(const BackupVfs& vfs, const std::string& database,
                      const std::string& relativePath);

}  // namespace vibeloom::backup
