#include <cstring>
#include <exception>
#include <iostream>
#include <map>

#include "cli/cli_command.h"
#include "cli/cli_setup.h"
#include "cli/terminal_output.h"

namespace {

constexpr const char* kUsage =
    "usage: vibeloom-cli [--db PATH] [--contacts FILE] COMMAND [ARGS]\n"
    "\n"
    "commands:\n"
    "  chats [--all] [--search TEXT] [--json]   the group chats, as the chat list shows them\n"
    "  stats CHAT_ID [--json]                   a chat's totals, share, rankings and verdicts\n"
    "  profiles CHAT_ID [--json] [--prompt-only]\n"
    "                                           members' personality profiles\n"
    "  life-analysis [--json] [--prompt-only]   your whole-history life analysis\n"
    "  storypack CHAT_ID --out DIR              the eight story pages as PNG files\n"
    "  gateway-check                            one short request to the model gateway\n"
    "\n"
    "Chat id -1 is the demo chat.\n";

using Runner = int (*)(const vibeloom::cli::GlobalOptions&, const vibeloom::cli::Arguments&);

}  // namespace

int main(int argc, char** argv) {
    using namespace vibeloom::cli;
    const TerminalOutputEscaping escaping(asksForJson(argc, argv));
    const std::map<std::string, Runner> commands = {
        {"chats", runChats},           {"stats", runStats},
        {"profiles", runProfiles},     {"life-analysis", runLifeAnalysis},
        {"storypack", runStoryPack},   {"gateway-check", runGatewayCheck},
    };

    GlobalOptions options;
    int i = 1;
    for (; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--db" || arg == "--contacts") && i + 1 < argc) {
            (arg == "--db" ? options.database : options.contacts) = argv[++i];
        } else if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (!arg.empty() && arg[0] == '-' && arg != "-1") {
            std::cerr << "Unknown or incomplete option: " << arg << "\n" << kUsage;
            return 2;
        } else {
            break;
        }
    }
    if (i >= argc) {
        std::cerr << kUsage;
        return 2;
    }
    const auto command = commands.find(argv[i]);
    if (command == commands.end()) {
        std::cerr << "Unknown command: " << argv[i] << "\n" << kUsage;
        return 2;
    }
    Arguments args(argv + i + 1, argv + argc);
    try {
        configureProcess(options);
        return command->second(options, args);
    } catch (const UsageError& e) {
        std::cerr << e.message << "\n" << kUsage;
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "Error: " << e.what() << "\n";
        return 1;
    }
}
