/*
 * Answers the statistics calls of a detail load from callables that a test supplies. openLoad
 * copies the callables into a FakeDetailLoad together with the chat, database and period, so
 * replacing one on the source later leaves loads already open unchanged. Whatever a callable
 * captures by reference has to outlive those loads.
 */
#pragma once
// A ChatStatsSource made of plain functions, replaced one by one to control
// timing and failures. Years and activity left unset offer none.
#include <functional>
#include <memory>

#include "detail/chat_stats_source.h"

namespace vibeloom::apptest {

struct FakeChatStats : app::ChatStatsSource {
    using Database = MessagesSource;
    // This and the next three are called without a check, so a load that asks for an unset one
    // throws std::bad_function_call.
    std::function<app::ChatSummary(int64_t chatId, const Database&)> summary;
    std::function<RatiosByKind(int64_t chatId, const Database&)> givenRatios;
    std::function<RatiosByKind(int64_t chatId, const Database&)> receivedRatios;
    std::function<std::vector<PremiumStat>(int64_t chatId, const Database&)> advancedStats;
    std::function<std::vector<int>(int64_t chatId, const Database&)> messageYears;
    std::function<ChatActivity(int64_t chatId, const Database&, const StatsPeriod&)> activity;
    // Another fake for one load; unset, the load uses this one.
    std::function<FakeChatStats(int64_t chatId, const Database&, const StatsPeriod&)> forOneLoad;

    std::shared_ptr<app::DetailLoad> openLoad(int64_t chatId, std::shared_ptr<app::LoadNames> names,
                                              const Database& database,
                                              const StatsPeriod& period) const override;
};

class FakeDetailLoad final : public app::DetailLoad {
  public:
    FakeDetailLoad(FakeChatStats calls, int64_t chatId, MessagesSource database, StatsPeriod period)
        : calls_(std::move(calls)),
          chatId_(chatId),
          database_(std::move(database)),
          period_(period) {}
    app::ChatSummary summary() override { return calls_.summary(chatId_, database_); }
    RatiosByKind givenRatios() override { return calls_.givenRatios(chatId_, database_); }
    RatiosByKind receivedRatios() override { return calls_.receivedRatios(chatId_, database_); }
    std::vector<PremiumStat> advancedStats() override {
        return calls_.advancedStats(chatId_, database_);
    }
    std::optional<std::vector<int>> messageYears() override {
        // An unset function gives nullopt, meaning not offered, which differs from an empty list
        // of years.
        if (!calls_.messageYears)
            return std::nullopt;
        return calls_.messageYears(chatId_, database_);
    }
    std::optional<ChatActivity> activity() override {
        // Only this call passes on the period; the others get just the chat and the database.
        if (!calls_.activity)
            return std::nullopt;
        return calls_.activity(chatId_, database_, period_);
    }

  private:
    const FakeChatStats calls_;
    const int64_t chatId_;
    const MessagesSource database_;
    const StatsPeriod period_;
};

inline std::shared_ptr<app::DetailLoad> FakeChatStats::openLoad(int64_t chatId,
                                                                std::shared_ptr<app::LoadNames>,
                                                                const Database& database,
                                                                const StatsPeriod& period) const {
    // The fake returned by forOneLoad is used as it is: its own forOneLoad is not asked again. The
    // names argument is ignored.
    return std::make_shared<FakeDetailLoad>(
        forOneLoad ? forOneLoad(chatId, database, period) : *this, chatId, database, period);
}

}  // namespace vibeloom::apptest
