#pragma once
#include <filesystem>

#include "stats/stats_period.h"
#include "store/messages_source.h"
#include "storypack/share_pack_payload.h"

namespace vibeloom::cli {

// A story pack's payload from a whole load of the chat: the title as the chat
// list shows it and every statistic with the detail screen's arguments.
// Throws std::runtime_error "no chat with id N" and "Not enough data for a
// story pack" (an empty message share, as in a period without messages), and
// the store's errors.
SharePackPayload loadSharePackPayload(long long chatId, const MessagesSource& database,
                                      const StatsPeriod& period = {});

}  // namespace vibeloom::cli
