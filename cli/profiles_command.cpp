/*
 * Runs the profiles command for one chat. runProfiles checks the arguments and the chat, takes a
 * snapshot of the contact names and then prints finished profiles or, with --prompt-only, lets
 * printPrompts show the prompts. Both paths pass the same kChatMessageLimit, so they ask for
 * messages under the same limit. An empty result is no failure: the status is still 0.
 */
#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>

#include "cli/chat_lookup.h"
#include "cli/cli_command.h"
#include "cli/terminal_output.h"
#include "contacts/contact_name_cache.h"
#include "demo/demo_data.h"
#include "personality/personality_descriptor.h"
#include "personality/personality_stats_repository.h"

namespace vibeloom::cli {
namespace {

namespace repo = PersonalityStatsRepository;

constexpr const char* kNotEnoughMessages =
    "Not enough messages to build profiles yet. (Need at least 5 messages per person.)";

struct ProfilesArguments {
    long long chatId = 0;
    bool json = false;
    bool promptOnly = false;
};

// The first argument without a leading dash is the chat id, and "-1" is let in as the one id with
// a dash. So "-5" is an unknown argument, as is a second id such as "7" after "12"; an empty
// argument goes to parseChatId, which refuses it.
ProfilesArguments parseArguments(const Arguments& args) {
    ProfilesArguments parsed;
    bool haveChat = false;
    for (const auto& arg : args) {
        if (arg == "--json") {
            parsed.json = true;
        } else if (arg == "--prompt-only") {
            parsed.promptOnly = true;
        } else if (!haveChat && (arg == "-1" || arg.empty() || arg[0] != '-')) {
            parsed.chatId = parseChatId(arg);
            haveChat = true;
        } else {
            throw UsageError{"Unknown argument for profiles: " + arg};
        }
    }
    if (!haveChat)
        throw UsageError{"profiles needs a CHAT_ID"};
    return parsed;
}

// ordered_json keeps the keys as written here, so name comes first; plain json would sort them and
// start with curiosity.
nlohmann::ordered_json profileJson(const PersonalityProfile& p) {
    return {
        {"name", p.name},
        {"messageCount", p.messageCount},
        {"warmth", p.warmth},
        {"expressiveness", p.expressiveness},
        {"verbosity", p.verbosity},
        {"curiosity", p.curiosity},
        {"enthusiasm", p.enthusiasm},
        {"lexicalRichness", p.lexicalRichness},
        {"descriptor", p.descriptor},
    };
}

void printProfiles(const std::vector<PersonalityProfile>& profiles) {
    if (profiles.empty()) {
        std::cout << kNotEnoughMessages << "\n";
        return;
    }
    for (const auto& p : profiles) {
        // Names and descriptors go through std::cout, which escapes them on a terminal.
        std::cout << DataText{p.name} << " (" << p.messageCount << " messages)\n";
        // Only numbers are formatted here, so no name or descriptor goes around std::cout.
        std::printf(
            "  warmth %.2f  expressiveness %.2f  verbosity %.2f  curiosity %.2f  enthusiasm %.2f  "
            "lexical richness %.2f\n",
            p.warmth, p.expressiveness, p.verbosity, p.curiosity, p.enthusiasm, p.lexicalRichness);
        std::cout << "  " << p.descriptor << "\n\n";
    }
    std::fflush(stdout);
}

// What the pipeline would send, one prompt per qualifying member, sending nothing.
int printPrompts(const GlobalOptions& options, const ProfilesArguments& args,
                 const DisplayNames& names) {
    // Answered before any message is read, because the demo chat has no prompts to show. JSON
    // callers still get an array, an empty one.
    if (args.chatId == demo::kDemoChatId) {
        std::cout << (args.json ? "[]"
                                : "The demo chat's profiles are fixed; no prompt is sent for them.")
                  << "\n";
        return 0;
    }
    const auto entries = repo::personEntries(
        repo::messagesBySender(args.chatId, repo::kChatMessageLimit, options.database), names);
    // One generator serves all members and is handed over in the order of entries, in the JSON and
    // the text form alike.
    std::mt19937_64 rng = AnthropicClient::seededDescriptorGenerator();
    if (args.json) {
        nlohmann::ordered_json out = nlohmann::ordered_json::array();
        for (const auto& entry : entries) {
            out.push_back(
                {{"name", entry.name},
                 {"prompt", AnthropicClient::personalityDescriptorPrompt(entry.messages, rng)}});
        }
        std::cout << out.dump(2) << "\n";
        return 0;
    }
    // With no entries this sentence is the whole output, as the loop below then does nothing; the
    // JSON form above prints [] instead.
    if (entries.empty())
        std::cout << kNotEnoughMessages << "\n";
    for (const auto& entry : entries) {
        std::cout << "=== " << DataText{entry.name} << " (" << entry.count << " messages) ===\n"
                  << AnthropicClient::personalityDescriptorPrompt(entry.messages, rng) << "\n\n";
    }
    return 0;
}

}  // namespace

int runProfiles(const GlobalOptions& options, const Arguments& rawArgs) {
    const ProfilesArguments args = parseArguments(rawArgs);
    // Placed ahead of the branch so that --prompt-only goes through the same check.
    requireChat(args.chatId, options.database);
    const DisplayNames names = ContactNameCache::shared().snapshot();
    if (args.promptOnly)
        return printPrompts(options, args, names);

    const auto profiles =
        repo::personalityProfiles(args.chatId, names, repo::kChatMessageLimit, options.database);
    if (args.json) {
        nlohmann::ordered_json out = nlohmann::ordered_json::array();
        for (const auto& profile : profiles) out.push_back(profileJson(profile));
        std::cout << out.dump(2) << "\n";
    } else {
        printProfiles(profiles);
    }
    return 0;
}

}  // namespace vibeloom::cli
