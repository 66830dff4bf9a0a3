/*
 * Makes a story pack for one chat by handing its payload, as JSON, to the separate renderer. The
 * renderer is looked up first, the chat is loaded next and the output folder is prepared last, so
 * a failure in an early step leaves no new folder behind. The renderer's exit code becomes the
 * command's own.
 */
#include <filesystem>
#include <optional>

#include "cli/cli_command.h"
#include "cli/period_option.h"
#include "cli/renderer_process.h"
#include "cli/story_pack_payload.h"
#include "storypack/payload_json.h"

namespace vibeloom::cli {
namespace {

namespace fs = std::filesystem;

struct StoryPackRequest {
    long long chatId = 0;
    fs::path outputDirectory;
    StatsPeriod period;
};

StoryPackRequest parseArguments(const Arguments& args) {
    std::optional<long long> chatId;
    std::optional<fs::path> out;
    PeriodOption period;
    for (size_t i = 0; i < args.size(); ++i) {
        // take returns how many arguments it used, or 0 if the argument is not its own. The loop
        // adds one itself: 2 taken at index 1 moves i to 2, and the loop goes on at 3.
        if (const size_t taken = period.take(args, i)) {
            i += taken - 1;
        } else if (args[i] == "--out" && i + 1 < args.size() && !out) {
            // A second --out, or one with nothing after it, does not get here and ends as an
            // unknown argument.
            out = args[++i];
        } else if (args[i].starts_with("--") || chatId) {
            throw UsageError{"Unknown argument for storypack: " + args[i]};
        } else {
            chatId = parseChatId(args[i]);
        }
    }
    if (!chatId)
        throw UsageError{"storypack needs a CHAT_ID"};
    if (!out || out->empty())
        throw UsageError{"storypack needs --out DIR"};
    // The period is worked out last because it needs the chat id, which may come after the
    // period's options.
    return {*chatId, *out, period.periodFor(*chatId)};
}

}  // namespace

int runStoryPack(const GlobalOptions& options, const Arguments& args) {
    // --help is answered before the command runs, from the shared usage.
    const StoryPackRequest request = parseArguments(args);
    const fs::path renderer = storyPackRenderer();
    const SharePackPayload payload =
        loadSharePackPayload(request.chatId, options.database, request.period);
    // The folder is touched only once the payload has loaded, so an unknown chat or one without
    // data creates nothing.
    const fs::path directory = prepareOutputDirectory(request.outputDirectory);
    return runStoryPackRenderer(renderer, storypack::payloadToJson(payload), directory);
}

}  // namespace vibeloom::cli
