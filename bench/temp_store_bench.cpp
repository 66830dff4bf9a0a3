// What keeping SQLite's temporary storage in memory costs: the statements of
// the chat detail statistics (on the largest group chat) and of the
// life-analysis gathering (over the whole history) of a generated
// 1,000,000-message history, each set stepped to the end on one reading
// connection as every reader configures it (temp_store = MEMORY) and on the
// same connection switched back to the default temporary storage, which
// spills sorts to files. Counters: SQLite's own heap high-water in MB
// (exact, from sqlite3_status64) and the process's peak resident growth in
// MB, for each mode, with their ratio and difference, and the temporary
// files the default mode created (seen by an inotify watch on the folder
// SQLite is told to use), and each mode's wall time. Also the whole product
// operations, as shipped, for scale. Histories are cached in
// $VIBELOOM_BENCH_DIR (default: ~/.cache/vibeloom/bench).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_history.h"
#include "contacts/contact_name_cache.h"
#include "files/unique_fd.h"
#include "life_analysis/contact_summaries.h"
#include "life_analysis/conversation_snippets.h"
#include "life_analysis/group_chat_rosters.h"
#include "life_analysis/life_analysis.h"
#include "life_analysis/sent_messages.h"
#include "stats/chat_stats_load.h"
#include "stats/reaction_kind.h"
#include "stats/stats_sql.h"
#include "store/attributed_body.h"
#include "store/messages_store.h"

namespace {

namespace fs = std::filesystem;
using namespace vibeloom;
namespace repo = vibeloom::life_analysis;

constexpr int64_t kMessages = 1'000'000;
// The detail screen's limits.
constexpr int32_t kReceivedLimit = 50'000, kAdvancedLimit = 120'000;

struct Step {
    std::string sql;
    std::vector<int64_t> binds;
};

int64_t largestGroupChat(const fs::path& database) {
    const Connection connection =
        openMessagesStore(ErrorCode::unreported, "cannot open", MessagesSource::chatDb(database));
    Statement statement =
        Statement::prepare(connection,
                           "SELECT cmj.chat_id FROM chat_message_join cmj "
                           "WHERE cmj.chat_id IN (SELECT chat_id FROM chat_handle_join "
                           "GROUP BY chat_id HAVING COUNT(*) > 1) "
                           "GROUP BY cmj.chat_id ORDER BY COUNT(*) DESC LIMIT 1",
                           ErrorCode::unreported);
    if (!statement.step())
        throw std::runtime_error("no group chat");
    return statement.columnInt64(0);
}

std::vector<Step> detailStatements(int64_t chat) {
    using namespace stats_sql;
    return {
        {kTotalMessages, {chat}},
        {kTotalReactions, {chat}},
        {kMessagesPerPerson, {chat}},
        {kReactionsGiven, {chat}},
        {kSenderByGuidWithDate, {chat, kAdvancedLimit}},
        {kReactionsReceived, {chat, kReceivedLimit}},
        {kLaughEdges, {chat, 2003, kAdvancedLimit}},
        {reactionAggregates(), {chat, kAdvancedLimit}},
    };
}

std::vector<Step> lifeAnalysisStatements() {
    return {{repo::kSentMessagesSql, {}},
            {repo::kConversationSnippetsSql, {}},
            {repo::kGroupChatRostersSql, {}},
            {repo::kContactSummariesSql, {}}};
}

double residentMegabytes(const char* field) {
    std::ifstream status("/proc/self/status");
    const std::string prefix(field);
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(prefix, 0) == 0)
            return std::stod(line.substr(prefix.size())) / 1024.0;
    }
    return 0;
}

// Counts files created in a folder of its own, which SQLite uses for its
// temporary files while the watch lives.
class TempFileWatch {
  public:
    TempFileWatch()
        : folder_(bench::benchDirectory() / "temp-store-watch"),
          fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        fs::create_directories(folder_);
        ::inotify_add_watch(fd_.get(), folder_.c_str(), IN_CREATE);
        sqlite3_temp_directory = sqlite3_mprintf("%s", folder_.c_str());
    }
    ~TempFileWatch() {
        sqlite3_free(sqlite3_temp_directory);
        sqlite3_temp_directory = nullptr;
    }
    TempFileWatch(const TempFileWatch&) = delete;
    TempFileWatch& operator=(const TempFileWatch&) = delete;

    int creations() const {
        alignas(inotify_event) char buffer[4096];
        int events = 0;
        for (ssize_t got; (got = ::read(fd_.get(), buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < got; ++events) {
                at += static_cast<ssize_t>(sizeof(inotify_event) +
                                           reinterpret_cast<inotify_event*>(buffer + at)->len);
            }
        }
        return events;
    }

  private:
    fs::path folder_;
    files::UniqueFd fd_;
};

struct Peak {
    double sqliteMegabytes = 0;
    double residentGrowthMegabytes = 0;
    double milliseconds = 0;
};

// Steps every statement to the end on one connection, reading each column.
// Message text goes through the effective-text function, as the gathering reads it.
Peak runSteps(const fs::path& database, const std::vector<Step>& steps, bool defaultTempStore) {
    malloc_trim(0);
    const double before = residentMegabytes("VmRSS:");
    std::ofstream("/proc/self/clear_refs") << "5";
    sqlite3_int64 current = 0, highwater = 0;
    sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &current, &highwater, 1);
    const sqlite3_int64 start = current;
    const auto began = std::chrono::steady_clock::now();
    {
        const Connection connection = openMessagesStore(ErrorCode::unreported, "cannot open",
                                                        MessagesSource::chatDb(database));
        if (defaultTempStore)
            sqlite3_exec(connection.get(), "PRAGMA temp_store = DEFAULT", nullptr, nullptr,
                         nullptr);
        for (const Step& step : steps) {
            Statement statement = Statement::prepare(
                connection, readingEffectiveText(connection, step.sql), ErrorCode::unreported);
            for (size_t i = 0; i < step.binds.size(); ++i)
                statement.bindInt64(static_cast<int>(i + 1), step.binds[i]);
            size_t touched = 0;
            const int columns = sqlite3_column_count(statement.get());
            while (statement.step()) {
                for (int c = 0; c < columns; ++c) touched += statement.columnText(c).size();
            }
            benchmark::DoNotOptimize(touched);
        }
    }
    sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &current, &highwater, 0);
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - began;
    return {static_cast<double>(highwater - start) / (1024 * 1024),
            residentMegabytes("VmHWM:") - before, took.count()};
}

void compareModes(benchmark::State& state, const std::vector<Step>& steps,
                  const fs::path& database) {
    const TempFileWatch watch;
    Peak memory, fallback;
    int spills = 0;
    for (auto _ : state) {
        fallback = runSteps(database, steps, true);
        spills = watch.creations();
        memory = runSteps(database, steps, false);
        if (watch.creations() != 0)
            state.SkipWithError("temp_store = MEMORY created a file");
    }
    state.counters["memory_sqlite_MB"] = memory.sqliteMegabytes;
    state.counters["default_sqlite_MB"] = fallback.sqliteMegabytes;
    state.counters["sqlite_ratio"] = memory.sqliteMegabytes / fallback.sqliteMegabytes;
    state.counters["sqlite_extra_MB"] = memory.sqliteMegabytes - fallback.sqliteMegabytes;
    state.counters["memory_rss_growth_MB"] = memory.residentGrowthMegabytes;
    state.counters["default_rss_growth_MB"] = fallback.residentGrowthMegabytes;
    state.counters["default_temp_files"] = spills;
    state.counters["memory_ms"] = memory.milliseconds;
    state.counters["default_ms"] = fallback.milliseconds;
}

void BM_DetailStatisticsTempStore(benchmark::State& state) {
    const fs::path database = bench::benchHistory(kMessages);
    compareModes(state, detailStatements(largestGroupChat(database)), database);
}
BENCHMARK(BM_DetailStatisticsTempStore)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_LifeAnalysisTempStore(benchmark::State& state) {
    compareModes(state, lifeAnalysisStatements(), bench::benchHistory(kMessages));
}
BENCHMARK(BM_LifeAnalysisTempStore)->Iterations(1)->Unit(benchmark::kMillisecond);

// The shipped operations, whose connections all keep temporary storage in
// memory: SQLite's heap high-water over the whole operation, for scale.
template <typename Operation>
void productPeak(benchmark::State& state, Operation operation) {
    sqlite3_int64 current = 0, highwater = 0;
    for (auto _ : state) {
        sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &current, &highwater, 1);
        const sqlite3_int64 start = current;
        operation();
        sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &current, &highwater, 0);
        state.counters["sqlite_peak_MB"] = static_cast<double>(highwater - start) / (1024 * 1024);
    }
}

void BM_DetailStatisticsProduct(benchmark::State& state) {
    const fs::path database = bench::benchHistory(kMessages);
    const int64_t chat = largestGroupChat(database);
    productPeak(state, [&] {
        const auto& kinds = reaction_kind::displayOrder;
        ChatStatsLoad load(chat, ContactNameCache::shared().snapshot(),
                           MessagesSource::chatDb(database), {kReceivedLimit, kAdvancedLimit}, {});
        benchmark::DoNotOptimize(load.totalMessages());
        benchmark::DoNotOptimize(load.messageShare(50, 5));
        benchmark::DoNotOptimize(load.givenRatios(kinds, 10, 30));
        benchmark::DoNotOptimize(
            load.receivedRatios(kinds, 10, 30, kReceivedLimit, kReceivedLimit));
        benchmark::DoNotOptimize(load.advancedStats(kAdvancedLimit, kAdvancedLimit));
    });
}
BENCHMARK(BM_DetailStatisticsProduct)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_LifeAnalysisProduct(benchmark::State& state) {
    const fs::path database = bench::benchHistory(kMessages);
    productPeak(state, [&] {
        benchmark::DoNotOptimize(repo::gatherLifeAnalysisInputs(
            ContactNameCache::shared().snapshot(), MessagesSource::chatDb(database)));
    });
}
BENCHMARK(BM_LifeAnalysisProduct)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
