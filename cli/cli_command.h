#pragma once
// The subcommands of vibeloom-cli. Each lives in its own file and returns the
// process exit code: 0 success, 1 failure ("Error: ..." on stderr), 2 usage.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "store/messages_source.h"

namespace vibeloom::cli {

struct GlobalOptions {
    MessagesSource database;  // empty: the default Messages path
    // --backup, even an empty one; configureProcess opens it as the database.
    std::optional<std::filesystem::path> backupFolder;
    std::filesystem::path contacts;  // empty: no authorised address book
};

using Arguments = std::vector<std::string>;

// Thrown by a subcommand for bad arguments; main prints it with the usage and exits 2.
struct UsageError {
    std::string message;
};

int runChats(const GlobalOptions& options, const Arguments& args);
int runStats(const GlobalOptions& options, const Arguments& args);
int runProfiles(const GlobalOptions& options, const Arguments& args);
int runLifeAnalysis(const GlobalOptions& options, const Arguments& args);
int runGatewayCheck(const GlobalOptions& options, const Arguments& args);
int runStoryPack(const GlobalOptions& options, const Arguments& args);
int runActivity(const GlobalOptions& options, const Arguments& args);
int runYear(const GlobalOptions& options, const Arguments& args);

// Parses a chat id argument ("-1" is the demo chat); throws UsageError.
long long parseChatId(const std::string& text);

}  // namespace vibeloom::cli
