/*
 * Reads the command line, sets the process up and hands over to one command. Global options are
 * taken up to the first argument that is not an option, which is the command's name; the rest go
 * to that command's runner. Requests for help and mistakes in the global options are settled
 * before configureProcess, which may ask for a password and reads contacts. The runner's result
 * becomes the exit status, and exceptions become messages on standard error with status 1 or 2.
 */
#include <cstring>
#include <exception>
#include <filesystem>
#include <iostream>
#include <map>

#include "cli/cli_command.h"
#include "cli/cli_setup.h"
#include "cli/help/cli_help.h"
#include "cli/terminal_output.h"
#include "errors/error.h"
#include "personality/sentiment_lexicon.h"
#include "store/messages_origin.h"

namespace {

// SQLite's own words for a missing or unreadable file, and for a database of
// something else, name no file; the user needs to hear which one.
std::string whichFile(const vibeloom::Error& error, const vibeloom::MessagesSource& source) {
    const std::string message = error.what();
    const std::string file = source.origin().description();
    // Nothing is added when there is no name to give or the message already holds it, so a file is
    // not named twice.
    if (file.empty() || message.find(file) != std::string::npos)
        return {};
    if (error.kind() == vibeloom::ErrorKind::notFound ||
        error.kind() == vibeloom::ErrorKind::permissionDenied)
        return " (" + file + ")";
    if (message.starts_with("no such table:"))
        return " (" + file + " is not a Messages database)";
    return {};
}

using Runner = int (*)(const vibeloom::cli::GlobalOptions&, const vibeloom::cli::Arguments&);

// An option of the command that names a value ("--out DIR") takes the next
// argument, whatever it says.
bool takesValue(const vibeloom::cli::help::CommandHelp& command, const std::string& arg) {
    for (const auto& option : command.options) {
        // "--out DIR" splits at position 5 into "--out". The match is exact, so "--out=DIR" does
        // not count.
        const size_t space = option.flag.find(' ');
        if (space != std::string_view::npos && option.flag.substr(0, space) == arg)
            return true;
    }
    return false;
}

// "--help" anywhere after the command, unless it is an option's value.
bool asksForHelp(const vibeloom::cli::help::CommandHelp& command,
                 const vibeloom::cli::Arguments& args) {
    // In "--search --help" the second word is skipped as the value and no help is shown; another
    // "--help" after it would count.
    for (size_t i = 0; i < args.size(); ++i) {
        if (takesValue(command, args[i]))
            ++i;
        else if (args[i] == "--help" || args[i] == "-h")
            return true;
    }
    return false;
}

// The lexicon this program reads, wherever it was installed.
std::string usage() {
    const std::filesystem::path lexicon =
        vibeloom::personality::SentimentLexicon::lexiconLocation();
    return vibeloom::cli::help::usageText(lexicon.empty() ? "vader_lexicon.txt" : lexicon.string());
}

}  // namespace

int main(int argc, char** argv) {
    using namespace vibeloom::cli;
    // A local of main built before the first output, so it is still in place when the handlers
    // below print.
    const TerminalOutputEscaping escaping(asksForJson(argc, argv));
    const std::map<std::string, Runner> commands = {
        {"chats", runChats},         {"stats", runStats},
        {"profiles", runProfiles},   {"life-analysis", runLifeAnalysis},
        {"storypack", runStoryPack}, {"gateway-check", runGatewayCheck},
        {"activity", runActivity},   {"year", runYear},
    };

    GlobalOptions options;
    bool databaseGiven = false;
    int i = 1;
    // A repeated option overwrites the earlier one. When the value is missing, as with a final
    // "--db", the test on argc fails and the argument falls through to the unknown-or-incomplete
    // branch.
    for (; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--db" && i + 1 < argc) {
            options.database = vibeloom::MessagesSource::chatDb(argv[++i]);
            databaseGiven = true;
        } else if (arg == "--backup" && i + 1 < argc) {
            options.backupFolder = argv[++i];
        } else if (arg == "--contacts" && i + 1 < argc) {
            options.contacts = argv[++i];
        } else if (arg == "--help" || arg == "-h") {
            std::cout << usage();
            return 0;
        } else if (arg == "--version") {
            std::cout << "vibeloom-cli " << help::version() << "\n";
            return 0;
        } else if (!arg.empty() && arg[0] == '-' && arg != "-1") {
            std::cerr << "Unknown or incomplete option: " << arg << "\n" << usage();
            return 2;
        } else {
            break;
        }
    }
    if (i >= argc) {
        std::cerr << usage();
        return 2;
    }
    // Checked after the loop because the two options can come in either order.
    if (databaseGiven && options.backupFolder) {
        std::cerr << "--db and --backup name two histories; give one of them\n" << usage();
        return 2;
    }
    // A command must be in both the runner map and the help table; one missing from either is
    // reported as unknown.
    const auto command = commands.find(argv[i]);
    const help::CommandHelp* helpEntry =
        command == commands.end() ? nullptr : help::findCommand(command->first);
    if (!helpEntry) {
        std::cerr << "Unknown command: " << argv[i] << "\n" << usage();
        return 2;
    }
    const help::CommandHelp& commandHelp = *helpEntry;
    Arguments args(argv + i + 1, argv + argc);
    if (asksForHelp(commandHelp, args)) {
        std::cout << help::commandUsageText(commandHelp);
        return 0;
    }
    // Handlers are tried from the top, so the specific types stand before std::exception. options
    // is declared outside the block because whichFile needs its database, which configureProcess
    // may have replaced with the backup's.
    try {
        configureProcess(options);
        return command->second(options, args);
    } catch (const UsageError& e) {
        std::cerr << e.message << "\n" << help::commandUsageText(commandHelp);
        return 2;
    } catch (const vibeloom::Error& e) {
        std::cerr << "Error: " << e.what() << whichFile(e, options.database) << "\n";
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "Error: " << e.what() << "\n";
        return 1;
    }
}
