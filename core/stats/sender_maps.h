#pragma once
// The sender maps of one chat at two message limits, read in one scan at the
// larger limit. The smaller limit's map comes from the scan's first rows only
// when those rows are exactly the ones that limit reads.
#include <cstdint>
#include <filesystem>
#include <optional>

#include "stats/count_maps.h"
#include "stats/message_senders.h"
#include "stats/stats_period.h"
#include "store/messages_source.h"

namespace vibeloom::inline stats {

struct SenderMapLimits {
    int32_t smaller;
    int32_t larger;
};

struct SenderMaps {
    SendersByGuid larger;
    // Empty when the messages at the smaller limit's boundary share a date:
    // which of them that limit reads is then not fixed by the order, so the
    // map has to come from a scan of its own.
    std::optional<SendersByGuid> smaller;
};

// limits.smaller <= limits.larger. Opens and closes its own connection;
// throws DomainError with `codes`, as readMessageSenders does.
// A period bounds the messages as readMessageSenders does.
SenderMaps readSenderMaps(int64_t chatId, const DisplayNames& names, SenderMapLimits limits,
                          StoreErrorCodes codes, const MessagesSource& database,
                          const StatsPeriod& period = {});

}  // namespace vibeloom::inline stats
