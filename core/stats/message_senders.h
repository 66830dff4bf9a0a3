#pragma once
// The sender map shared by the rankings and the advanced statistics; each
// caller keeps its own open and prepare error codes.
#include <cstdint>
#include <filesystem>

#include "contacts/display_names.h"
#include "errors/error_code.h"
#include "stats/count_maps.h"
#include "stats/stats_period.h"
#include "store/messages_source.h"

namespace vibeloom::inline stats {

struct StoreErrorCodes {
    ErrorCode open;
    ErrorCode prepare;
};

// Candidate guid -> sender display name over the messageLimit newest
// ordinary messages of the chat; the newest message wins a shared candidate.
// With a period, the newest of those dated before its end. Opens and closes
// its own connection; throws DomainError with `codes`.
SendersByGuid readMessageSenders(int64_t chatId, const DisplayNames& names, int32_t messageLimit,
                                 StoreErrorCodes codes, const MessagesSource& database,
                                 const StatsPeriod& period = {});

}  // namespace vibeloom::inline stats
