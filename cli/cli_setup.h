#pragma once
#include "cli/cli_command.h"

namespace vibeloom::cli {

// Process-wide setup from the global options: the authorised address book.
void configureProcess(const GlobalOptions& options);

}  // namespace vibeloom::cli
