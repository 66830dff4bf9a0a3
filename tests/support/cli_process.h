#pragma once
// Runs the real vibeloom-cli binary (named by VIBELOOM_CLI, which ctest sets)
// with a home folder of the test's own, so no real history, settings or
// gateway is reached.
#include <filesystem>
#include <string>
#include <vector>

namespace vibeloom::testing {

struct CliRun {
    int exitCode = -1;
    std::string out, err;
};

bool cliAvailable();

// Arguments are passed as they are, each quoted for the shell. HOME is home;
// XDG_CONFIG_HOME is home/config when isolateConfig is set.
CliRun runCli(const std::vector<std::string>& args, const std::filesystem::path& home,
              bool isolateConfig = false);

// What else a run gets: its standard input, extra environment ("NAME=value")
// and a program to run it through (say, setpriv as another user).
struct CliInput {
    std::string standardInput;
    std::vector<std::string> environment;
    std::vector<std::string> runThrough;
};
CliRun runCli(const std::vector<std::string>& args, const std::filesystem::path& home,
              const CliInput& input);

}  // namespace vibeloom::testing
