#include <stdexcept>

#include "cli/cli_command.h"

namespace vibeloom::cli {

int runLifeAnalysis(const GlobalOptions&, const Arguments&) {
    throw std::runtime_error("This command is not available in this build yet");
}

}  // namespace vibeloom::cli
