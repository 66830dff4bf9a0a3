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
#include <string_view>
#include <unordered_map>
#include <vector>

#include "contacts/display_names.h"
#include "sqlite/sqlite_handles.h"
#include "stats/advanced_stat_inputs.h"
#include "stats/count_maps.h"
#include "stats/guid_rank_table.h"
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

    // The senders of the newest `limit` messages, ranked newest first, for
    // that limit and every smaller one: a guid candidate belongs to the map
    // at a limit when its rank is below it. One index serves both windows
    // without a map of copied strings per window. It points into the pass,
    // which must outlive it where it is.
    struct NewestSenders {
        std::vector<uint32_t> order;  // sender rows, newest first
        GuidRankTable rankOf;         // candidate -> newest rank
        int32_t limit;
        // Whether any candidate holds a '/': real guids do not, so the
        // "p:0/" forms of a tapback's target can miss without a lookup.
        bool slashes = false;
        // Each reaction row's target at `limit`: the rank its guid resolves
        // to, kNoTarget when none; one resolution serves every window.
        std::vector<uint32_t> targetRank;
    };
    static constexpr uint32_t kNoTarget = UINT32_MAX;
    std::optional<NewestSenders> newestSenders(int32_t limit) const;
    // Whether `senders` holds the map readMessageSenders gives at `limit`.
    bool answers(const NewestSenders& senders, int32_t limit) const;

    // As the repository functions of the same names, with the senders of a
    // map or of an index at a limit it answers.
    struct SendersAt {
        const NewestSenders& senders;
        int32_t limit;
    };
    std::optional<CountsByKind> reactionsReceivedByKind(const SendersByGuid& senders,
                                                        int32_t limit) const;
    std::optional<CountsByKind> reactionsReceivedByKind(SendersAt senders, int32_t limit) const;
    std::optional<std::vector<PremiumStatsRepository::DirectedEdge>> laughEdges(
        const SendersByGuid& senders, int32_t limit) const;
    std::optional<std::vector<PremiumStatsRepository::DirectedEdge>> laughEdges(
        SendersAt senders, int32_t limit) const;
    std::optional<PremiumStatsRepository::ReactionAggregates> reactionAggregates(
        const SendersByGuid& senders, int32_t limit) const;
    std::optional<PremiumStatsRepository::ReactionAggregates> reactionAggregates(
        SendersAt senders, int32_t limit) const;

    // A row a window may read: its date, its guid (a message's own, a
    // tapback's associated one) in textBlocks_, and its member in names_.
    struct Row {
        int64_t date;
        const char* text;
        uint32_t textLength;
        uint32_t name;
        uint8_t kind;   // a tapback's raw kind code less 2000, plus 1; 0 for none
        uint8_t flags;  // RowFlag
    };
    enum RowFlag : uint8_t { integerDate = 1, laugh = 2, mixed = 4 };

    ChatRowPass(ChatRowPass&&) = default;
    ChatRowPass& operator=(ChatRowPass&&) = default;

  private:
    ChatRowPass() = default;
    std::string_view keepText(std::string_view text);
    std::optional<std::vector<uint32_t>> newest(const std::vector<Row>& rows, int32_t limit,
                                                uint8_t flags) const;
    std::string_view textOf(const Row& row) const;
    uint32_t rankOf(const NewestSenders& senders, std::string_view associatedGuid,
                    int32_t limit) const;
    const std::string* senderOf(SendersAt senders, uint32_t reactionRow) const;
    template <typename Sender>
    std::optional<CountsByKind> received(const Sender& senderOf, int32_t limit) const;
    template <typename Sender>
    std::optional<std::vector<PremiumStatsRepository::DirectedEdge>> laughs(const Sender& senderOf,
                                                                            int32_t limit) const;
    template <typename Sender>
    std::optional<PremiumStatsRepository::ReactionAggregates> aggregates(const Sender& senderOf,
                                                                         int32_t limit) const;

    CountsByName messagesPerPerson_;
    CountsByKind reactionsGivenByKind_;
    // Filled block by block, never moved, so rows and indexes may point in.
    std::vector<std::string> textBlocks_;
    std::vector<std::string> names_;
    std::vector<Row> senderRows_;    // in the order read
    std::vector<Row> reactionRows_;  // within the period, in the order read
};

}  // namespace vibeloom::inline stats
