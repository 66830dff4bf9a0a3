#pragma once
// The calendar years, in the user's zone, in which a chat has ordinary
// messages: the choices of a period picker.
#include <cstdint>
#include <filesystem>
#include <vector>

#include "stats/period_calendar.h"
#include "store/messages_source.h"

namespace vibeloom::inline stats {

// Newest first. The demo chat has none. Throws DomainError 900 when the store
// cannot be opened and 131 when the statement cannot be prepared.
// `database` empty means the default Messages path.
std::vector<int> chatMessageYears(int64_t chatId, const PeriodCalendar& calendar,
                                  const MessagesSource& database = {});

}  // namespace vibeloom::inline stats
