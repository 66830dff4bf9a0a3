/*
 * Builds a shell command line from a home folder, environment settings and arguments, runs it with
 * std::system and reads what it printed back from files in that folder. Both runCli overloads
 * write to the same out and err files there, so a second run in one home replaces the first one's
 * output, and runs that overlap need homes of their own. The home folder has to exist first,
 * because the shell opens the redirected files before it starts the program.
 */
#include "support/cli_process.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace vibeloom::testing {
namespace {

std::string quoted(const std::string& arg) {
    std::string out = "'";
    // Nothing can be escaped inside single quotes, so a quote closes the string, adds an escaped
    // quote and opens it again: it's becomes 'it'\''s'.
    for (char c : arg) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

bool cliAvailable() {
    return std::getenv("VIBELOOM_CLI") != nullptr;
}

CliRun runCli(const std::vector<std::string>& args, const std::filesystem::path& home,
              bool isolateConfig) {
    std::string command = "HOME=" + quoted(home.string());
    if (isolateConfig)
        command += " XDG_CONFIG_HOME=" + quoted((home / "config").string());
    // A null from getenv cannot become a string, so callers check cliAvailable() first.
    command += " " + quoted(std::getenv("VIBELOOM_CLI"));
    for (const auto& arg : args) command += " " + quoted(arg);
    command += " >" + quoted((home / "out").string()) + " 2>" + quoted((home / "err").string());
    const int status = std::system(command.c_str());
    // -1 marks a shell that did not exit normally, for example one ended by a signal.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(home / "out"),
            readFile(home / "err")};
}

CliRun runCli(const std::vector<std::string>& args, const std::filesystem::path& home,
              const CliInput& input) {
    std::ofstream(home / "in", std::ios::binary) << input.standardInput;
    std::string command = "HOME=" + quoted(home.string());
    for (const auto& variable : input.environment) {
        const size_t equals =
            variable.find('=');  // only the value is quoted, or it is no assignment
        // The split is at the first '=', so a value may hold more of them: A=b=c d becomes A='b=c
        // d'. An entry needs its '='.
        command += " " + variable.substr(0, equals + 1) + quoted(variable.substr(equals + 1));
    }
    // These words stand before the binary, so the shell starts them and hands them the binary and
    // its arguments.
    for (const auto& word : input.runThrough) command += " " + quoted(word);
    command += " " + quoted(std::getenv("VIBELOOM_CLI"));
    for (const auto& arg : args) command += " " + quoted(arg);
    command += " <" + quoted((home / "in").string()) + " >" + quoted((home / "out").string()) +
               " 2>" + quoted((home / "err").string());
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(home / "out"),
            readFile(home / "err")};
}

}  // namespace vibeloom::testing
