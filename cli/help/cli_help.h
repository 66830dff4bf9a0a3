#pragma once
// What vibeloom-cli says about itself. One description serves --help,
// COMMAND --help and the manual page, so the three cannot drift apart.
#include <span>
#include <string>
#include <string_view>

namespace vibeloom::cli::help {

struct OptionHelp {
    std::string_view flag;
    std::string_view text;
};

struct CommandHelp {
    std::string_view name;
    std::string_view arguments;  // after the name, as in the synopsis
    std::string_view summary;    // one line
    std::string_view details;    // paragraphs, blank-line separated; may be empty
    std::span<const OptionHelp> options;
};

std::span<const CommandHelp> commands();
const CommandHelp* findCommand(std::string_view name);

std::string version();
// The whole usage: commands, options, exit status, files; lexiconFile is
// the sentiment lexicon the running program reads (the manual page names
// the one of the configured installation).
std::string usageText(std::string_view lexiconFile);
// One command's usage, with the global options it accepts.
std::string commandUsageText(const CommandHelp& command);
// The manual page vibeloom-cli(1), in man(7) markup.
std::string manualPage();

}  // namespace vibeloom::cli::help
