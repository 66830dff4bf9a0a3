// Writes the manual page vibeloom-cli(1) to standard output at build time.
#include <iostream>

#include "cli/help/cli_help.h"

int main() {
    std::cout << vibeloom::cli::help::manualPage();
    return std::cout.good() ? 0 : 1;
}
