#include <filesystem>
#include <optional>
#include <stdexcept>

#include "cli/chat_lookup.h"
#include "cli/chat_statistics.h"
#include "cli/cli_command.h"
#include "cli/renderer_process.h"
#include "contacts/contact_name_cache.h"
#include "storypack/pack_directory.h"
#include "storypack/payload_json.h"

namespace vibeloom::cli {
namespace {

namespace fs = std::filesystem;

struct StoryPackRequest {
    long long chatId = 0;
    fs::path outputDirectory;
};

StoryPackRequest parseArguments(const Arguments& args) {
    std::optional<long long> chatId;
    std::optional<fs::path> out;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--out" && i + 1 < args.size() && !out) {
            out = args[++i];
        } else if (args[i].starts_with("--") || chatId) {
            throw UsageError{"Unknown argument for storypack: " + args[i]};
        } else {
            chatId = parseChatId(args[i]);
        }
    }
    if (!chatId) throw UsageError{"storypack needs a CHAT_ID"};
    if (!out || out->empty()) throw UsageError{"storypack needs --out DIR"};
    return {*chatId, *out};
}

std::map<ReactionKind, std::vector<RatioRow>> orderedRankings(RatiosByKind rankings) {
    std::map<ReactionKind, std::vector<RatioRow>> out;
    for (ReactionKind kind : reaction_kind::displayOrder) {
        auto found = rankings.find(kind);
        out[kind] = found == rankings.end() ? std::vector<RatioRow>{} : std::move(found->second);
    }
    return out;
}

SharePackPayload loadPayload(long long chatId, const fs::path& database) {
    // Warm first so titles and members carry contact names.
    ContactNameCache::shared().warmIfNeeded();
    std::optional<std::string> title = chatTitleById(chatId, database);
    if (!title) throw std::runtime_error("no chat with id " + std::to_string(chatId));
    ChatStats stats = computeStats(chatId, database);
    if (stats.messageShare.empty()) throw std::runtime_error("Not enough data for a story pack");

    SharePackPayload payload;
    payload.chatTitle = std::move(*title);
    payload.totalMessages = stats.totalMessages;
    payload.totalReactions = stats.totalReactions;
    payload.messageShare = std::move(stats.messageShare);
    payload.givenRatiosByKind = orderedRankings(std::move(stats.givenRatios));
    payload.receivedRatiosByKind = orderedRankings(std::move(stats.receivedRatios));
    payload.premiumStats = std::move(stats.advancedStats);
    payload.advancedStatsLoaded = true;
    return payload;
}

// DIR and missing parents are made private; an existing DIR keeps its mode.
fs::path prepareOutputDirectory(const fs::path& requested) {
    const fs::path directory = fs::absolute(requested).lexically_normal();
    std::error_code error;
    const fs::file_status status = fs::status(directory, error);
    if (fs::exists(status) && !fs::is_directory(status))
        throw std::runtime_error(requested.string() + " exists and is not a folder");
    storypack::createPrivateDirectories(directory);
    return directory;
}

}  // namespace

int runStoryPack(const GlobalOptions& options, const Arguments& args) {
    const StoryPackRequest request = parseArguments(args);
    const SharePackPayload payload = loadPayload(request.chatId, options.database);
    const fs::path directory = prepareOutputDirectory(request.outputDirectory);
    return runStoryPackRenderer(storypack::payloadToJson(payload), directory);
}

}  // namespace vibeloom::cli
