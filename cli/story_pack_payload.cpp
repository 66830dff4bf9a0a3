/*
 * Loads one chat with its statistics and packs them into the payload for a story pack. An unknown
 * chat or an empty message share throws before any payload is built. After that the large lists
 * are moved, not copied, out of the computed statistics.
 */
#include "cli/story_pack_payload.h"

#include <stdexcept>

#include "cli/chat_lookup.h"
#include "cli/chat_statistics.h"
#include "contacts/contact_name_cache.h"
#include "text/name_insertion.h"

namespace vibeloom::cli {
namespace {

// Taken by value so that the row lists can be moved out of it. Every kind in the display order
// gets an entry, an empty one if it has no rows, so a lookup of such a kind finds a list.
std::map<ReactionKind, std::vector<RatioRow>> orderedRankings(RatiosByKind rankings) {
    std::map<ReactionKind, std::vector<RatioRow>> out;
    for (ReactionKind kind : reaction_kind::displayOrder) {
        auto found = rankings.find(kind);
        out[kind] = found == rankings.end() ? std::vector<RatioRow>{} : std::move(found->second);
    }
    return out;
}

}  // namespace

SharePackPayload loadSharePackPayload(long long chatId, const MessagesSource& database,
                                      const StatsPeriod& period) {
    // One snapshot serves the title and the statistics, so a person has the same name in both.
    const DisplayNames names = ContactNameCache::shared().snapshot();
    std::optional<ChatThread> chat = chatById(chatId, names, database);
    if (!chat)
        throw std::runtime_error("no chat with id " + std::to_string(chatId));
    ChatStats stats = computeStats(chatId, names, database, period);
    // This test has to come before messageShare is moved from below.
    if (stats.messageShare.empty())
        throw std::runtime_error("Not enough data for a story pack");

    SharePackPayload payload;
    payload.chatTitle = chat->title(names);
    payload.displayTitle = chat->title(names, text::isolatedName);
    payload.totalMessages = stats.totalMessages;
    payload.totalReactions = stats.totalReactions;
    // From here on stats is emptied piece by piece; a moved list must not be read from it again.
    payload.messageShare = std::move(stats.messageShare);
    payload.givenRatiosByKind = orderedRankings(std::move(stats.givenRatios));
    payload.receivedRatiosByKind = orderedRankings(std::move(stats.receivedRatios));
    payload.premiumStats = std::move(stats.advancedStats);
    payload.advancedStatsLoaded = true;
    payload.period = period;
    return payload;
}

}  // namespace vibeloom::cli
