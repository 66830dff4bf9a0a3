#pragma once
// Runs the real vibeloom-cli with standard output and standard error each on
// a pseudo-terminal of its own (raw mode, so the bytes read are the bytes
// written), for what a user sees in a terminal window.
#include <filesystem>
#include <string>
#include <vector>

#include "support/cli_process.h"

namespace vibeloom::testing {

// Like runCli, but on terminals; outputs are what the program wrote. Gives
// up (and kills the program) after 60 s.
CliRun runCliOnTerminal(const std::vector<std::string>& args, const std::filesystem::path& home);

}  // namespace vibeloom::testing
