#pragma once
#include "cli/cli_command.h"

namespace vibeloom::cli {

// Process-wide setup from the global options: the backup named by --backup
// becomes the database (asking for its password when it is encrypted), and
// the authorised address book (--contacts, else the backup's own) is read at
// once; a source that is missing or cannot be read throws.
void configureProcess(GlobalOptions& options);

}  // namespace vibeloom::cli
