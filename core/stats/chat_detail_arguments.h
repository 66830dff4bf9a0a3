#pragma once
// The arguments the chat detail screen passes to its statistics. The CLI's
// stats and storypack pass the same, so both show the screen's numbers.
#include <cstdint>

#include "stats/sender_maps.h"

namespace vibeloom::inline stats::chat_detail {

// Message share: at most this many rows, of members with at least this many messages.
inline constexpr int64_t kShareMaxRows = 50;
inline constexpr int64_t kShareMinMessages = 5;

// Given and received rankings, per reaction kind.
inline constexpr int64_t kRankingMaxRows = 10;
inline constexpr int64_t kRankingMinMessages = 30;

// The newest reactions and messages the received rankings read.
inline constexpr int64_t kReceivedReactionLimit = 50'000;
inline constexpr int32_t kReceivedMessageLimit = 50'000;

// The newest reactions and messages the advanced statistics read.
inline constexpr int64_t kAdvancedReactionLimit = 120'000;
inline constexpr int32_t kAdvancedMessageLimit = 120'000;

// The two sender maps one load reads.
inline constexpr SenderMapLimits kSenderMapLimits{kReceivedMessageLimit, kAdvancedMessageLimit};

}  // namespace vibeloom::inline stats::chat_detail
