#pragma once
// One read of a chat's rows for its detail statistics: its ordinary messages
// and counted tapbacks in one statement, each row stepped once. The counts by
// member come straight out of it; the newest-first windows (the sender maps,
// the reactions the rankings and the advanced statistics read) are picked
// from the rows it keeps. A window is answered only where its rows are fixed
// by their dates, so it equals what the window's own statement reads: when a
// date tie straddles the limit, or a date is no integer, it is not, and the
// window's own statement has to run.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "contacts/display_names.h"
#include "sqlite/sqlite_handles.h"
#include "stats/advanced_stat_inputs.h"
#include "stats/count_maps.h"
#include "stats/stats_period.h"
#include "store/messages_source.h"

namespace vibeloom::inline stats {

class ChatRowPass {
  public:
    // Opens and closes its own connection; throws DomainError
    // (sharedScanOpen, sharedScanPrepare) when the store or the statement
    // fails. With a period the counts and reactions are those within it, the
    // senders those before its end, as in the statements of each.
    static ChatRowPass read(int64_t chatId, const DisplayNames& names,
                            const MessagesSource& database, const StatsPeriod& period = {});

    // The statement read() runs on `connection`'s history.
    static std::string statement(const Connection& connection, const StatsPeriod& period = {});

    const CountsByName& messagesPerPerson() const { return messagesPerPerson_; }
    const CountsByKind& reactionsGivenByKind() const { return reactionsGivenByKind_; }

    // As readMessageSenders at `limit`.
    std::optional<SendersByGuid> senders(int32_t limit) const;
    // As the repository functions of the same names.
    std::optional<CountsByKind> reactionsReceivedByKind(const SendersByGuid& senders,
                                                        int32_t limit) const;
    std::optional<std::vector<PremiumStatsRepository::DirectedEdge>> laughEdges(
        const SendersByGuid& senders, int32_t limit) const;
    std::optional<PremiumStatsRepository::ReactionAggregates> reactionAggregates(
        const SendersByGuid& senders, int32_t limit) const;

    // A row a window may read: its date, its guid (a message's own, a
    // tapback's associated one) in texts_, and its member in names_.
    struct Row {
        int64_t date;
        uint64_t textOffset;
        uint32_t textLength;
        uint32_t name;
        uint8_t kind;   // a tapback's raw kind code less 2000, plus 1; 0 for none
        uint8_t flags;  // RowFlag
    };
    enum RowFlag : uint8_t { integerDate = 1, laugh = 2, mixed = 4 };

  private:
    ChatRowPass() = default;
    std::optional<std::vector<uint32_t>> newest(const std::vector<Row>& rows, int32_t limit,
                                                uint8_t flags) const;
    std::string_view textOf(const Row& row) const;

    CountsByName messagesPerPerson_;
    CountsByKind reactionsGivenByKind_;
    std::string texts_;
    std::vector<std::string> names_;
    std::vector<Row> senderRows_;    // in the order read
    std::vector<Row> reactionRows_;  // within the period, in the order read
};

}  // namespace vibeloom::inline stats
