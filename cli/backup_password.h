#pragma once
#include "backup/secret_bytes.h"

namespace vibeloom::cli {

// The password of an encrypted backup: one line of standard input, its line
// break removed; on a terminal it is asked for on standard error
// ("Backup password: ") and typed without echo. Throws std::runtime_error
// when standard input ends before a line.
backup::SecretBytes readBackupPassword();

}  // namespace vibeloom::cli
