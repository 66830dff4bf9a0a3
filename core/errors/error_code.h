#pragma once
// Every code a DomainError carries: which operation failed, one name per
// number. The numbers are part of the contract with the screens and tests;
// what a caller does about a failure follows its ErrorKind instead.

namespace vibeloom::inline errors {

enum class ErrorCode : int {
    // No code of its own: the failure never leaves its caller (it becomes
    // an empty answer) or only its message is shown.
    unreported = 0,

    // The chat catalogue, and the CLI's lookup of one chat by id.
    chatCatalogueOpen = 1,
    chatListPrepare = 2,
    participantsPrepare = 3,

    // The reaction statistics and the chat's years.
    reactionStatsOpen = 900,
    totalReactionsPrepare = 120,
    totalMessagesPrepare = 121,
    messagesPerPersonPrepare = 130,
    messageYearsPrepare = 131,
    rankingSendersPrepare = 301,
    reactionsReceivedPrepare = 302,
    reactionsGivenPrepare = 401,

    // The personality profiles and the life analysis.
    personalityOpen = 901,
    messagesBySenderPrepare = 902,
    sentMessagesPrepare = 904,
    conversationSnippetsPrepare = 905,

    // The story pack's page images.
    storyPageRender = 9001,
    storyPageEncode = 9002,

    // The advanced statistics.
    advancedStatsOpen = 9200,
    laughEdgesPrepare = 9202,
    advancedSendersPrepare = 9203,
    reactionAggregatesPrepare = 9210,

    // The chat's activity.
    activityOpen = 9300,
    activityRowsPrepare = 9301,
    activityTextsPrepare = 9302,

    // The year in messages.
    yearOpen = 9400,
    yearChatsPrepare = 9401,
    yearRowsPrepare = 9402,
    yearEarlierPrepare = 9403,

    // A sender scan shared by one load's operations; each operation reports
    // the stage under its own code, so these never reach a caller.
    sharedScanOpen = -1,
    sharedScanPrepare = -2,
};

// The number screens and tests know the code by.
constexpr int numericCode(ErrorCode code) noexcept {
    return static_cast<int>(code);
}

}  // namespace vibeloom::inline errors
