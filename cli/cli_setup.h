#pragma once
#include "cli/cli_command.h"

namespace vibeloom::cli {

// Process-wide setup from the global options: the authorised address book,
// read at once; a source that is missing or cannot be read throws.
void configureProcess(const GlobalOptions& options);

}  // namespace vibeloom::cli
