#pragma once
// A chat's activity, read from the store. Synchronous; it opens its own
// read-only connection and closes it before returning, so it may run beside
// the other statistics of a load.
//
// Chat id -1 is the demo chat: a fixed activity of its own, no database.
// Store failures throw DomainError: 9300 when the store cannot be opened,
// 9301 when the rows statement cannot be prepared, 9302 for the texts
// statement; a damaged file fails as its step does (see Statement::step).
#include <cstdint>
#include <filesystem>
#include <string>

#include "activity/chat_activity.h"
#include "contacts/display_names.h"
#include "stats/stats_period.h"
#include "store/messages_source.h"

namespace vibeloom::inline activity::ActivityRepository {

// The chat's ordinary messages dated within `period` (bounds exactly as the
// statistics'), members named as the message share names them, local times
// in timeZoneId (an Olson id; empty means the user's zone), named through `names`. `database`
// empty means the default Messages path.
ChatActivity chatActivity(int64_t chatId, const DisplayNames& names,
                          const MessagesSource& database = {}, const StatsPeriod& period = {},
                          const std::string& timeZoneId = {});

}  // namespace vibeloom::inline activity::ActivityRepository
