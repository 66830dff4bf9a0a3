// The chat detail computation (totals, share, both rankings for six kinds,
// the advanced statistics) for the largest group chat of a generated
// history, against the very same statements run bare through the C API, and
// the whole load over the twelve months up to the chat's newest message
// against the same load over all time.
//
// Histories are cached in $VIBELOOM_BENCH_DIR (default: ~/.cache/vibeloom/bench).
// Counters: peak_rss_MB is the process's peak resident set since the
// benchmark started (peaks are reset at its start but the heap kept from
// earlier benchmarks still counts: run one per process with
// --benchmark_filter for a clean figure); rows is what the statements read.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_history.h"
#include "bench_measure.h"
#include "contacts/contact_name_cache.h"
#include "history_generator.h"
#include "stats/chat_stats_load.h"
#include "stats/period_calendar.h"
#include "stats/premium_stats_repository.h"
#include "stats/reaction_stats_repository.h"
#include "stats/stats_sql.h"
#include "store/message_row_filter.h"

namespace {

namespace fs = std::filesystem;
using namespace vibeloom;
using vibeloom::bench::benchDirectory;

struct Corpus {
    int64_t messages;
    std::string name;  // the benchmarks' label: the size, and "-real" for real shapes
    fs::path path;
    int64_t chatId;
    int64_t chatRows;
    StatsPeriod lastYear;  // twelve months up to the chat's newest message
};

// The detail screen's arguments.
constexpr int64_t kShareRows = 50, kShareMin = 5, kRankRows = 10, kRankMin = 30;
// The product calls and the bare statements both take their limits from these constants. Keep it
// that way: a limit changed on one side only would make the two sides read different rows and the
// ratios meaningless.
constexpr int32_t kReceivedLimit = 50'000, kAdvancedLimit = 120'000;

// Owns one read-only connection. Copying is off because two owners would close the same handle. It
// has to outlive its statements, since sqlite3_close refuses while one is unfinalized; declaring
// the RawStatement after the RawDb gives the right order of destruction.
class RawDb {
  public:
    explicit RawDb(const fs::path& path) {
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            // SQLite usually hands out a handle even when the open fails, and the destructor does
            // not run for an object whose constructor throws, so the handle is released here.
            sqlite3_close(db_);
            throw std::runtime_error("cannot open " + path.string());
        }
    }
    ~RawDb() { sqlite3_close(db_); }
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;
    sqlite3* get() const { return db_; }

  private:
    sqlite3* db_ = nullptr;
};

class RawStatement {
  public:
    RawStatement(const RawDb& db, const std::string& sql) {
        if (sqlite3_prepare_v2(db.get(), sql.c_str(), -1, &stmt_, nullptr) != SQLITE_OK) {
            // The exception copies the message, which matters because SQLite's own buffer goes
            // away with the connection. A failed prepare leaves stmt_ null, so nothing needs
            // finalizing.
            throw std::runtime_error(sqlite3_errmsg(db.get()));
        }
    }
    ~RawStatement() { sqlite3_finalize(stmt_); }
    RawStatement(const RawStatement&) = delete;
    RawStatement& operator=(const RawStatement&) = delete;
    sqlite3_stmt* get() const { return stmt_; }

  private:
    sqlite3_stmt* stmt_ = nullptr;
};

// A chat counts as a group when chat_handle_join lists more than one handle for it, so one handle
// is a direct chat and two are a group. The chat with the most joined messages wins; its row count
// goes out through rows and its id is returned.
int64_t largestGroupChat(const fs::path& path, int64_t* rows) {
    RawDb db(path);
    RawStatement statement(db,
                           "SELECT cmj.chat_id, COUNT(*) AS n FROM chat_message_join cmj\n"
                           "WHERE cmj.chat_id IN (SELECT chat_id FROM chat_handle_join\n"
                           "                      GROUP BY chat_id HAVING COUNT(*) > 1)\n"
                           "GROUP BY cmj.chat_id ORDER BY n DESC LIMIT 1;");
    if (sqlite3_step(statement.get()) != SQLITE_ROW)
        throw std::runtime_error("no group chat");
    *rows = sqlite3_column_int64(statement.get(), 1);
    return sqlite3_column_int64(statement.get(), 0);
}

StatsPeriod lastYearOf(const fs::path& path, int64_t chatId) {
    RawDb db(path);
    RawStatement statement(db,
                           "SELECT MAX(m.date) FROM message m\n"
                           "JOIN chat_message_join cmj ON cmj.message_id = m.ROWID\n"
                           "WHERE cmj.chat_id = ?;");
    sqlite3_bind_int64(statement.get(), 1, chatId);
    if (sqlite3_step(statement.get()) != SQLITE_ROW)
        throw std::runtime_error("no messages");
    // Just past the newest message, so it counts too.
    const Instant end = messageDateToInstant(sqlite3_column_int64(statement.get(), 0)).value() +
                        std::chrono::duration<double>(1);
    return PeriodCalendar("UTC").lastTwelveMonths(end);
}

// In a child process, so the generator's memory never counts as ours.
void generateHistoryFile(const fs::path& path, int64_t messages, bench::Shapes shapes) {
    const pid_t child = fork();
    if (child == 0) {
        try {
            history::HistoryOptions options;
            options.messageCount = messages;
            options.seed = 1;
            options.overwrite = true;
            options.realShapes = shapes == bench::Shapes::real;
            history::generateHistory(path, options);
            _exit(0);
        } catch (const std::exception& e) {
            std::cerr << "generating " << path << ": " << e.what() << "\n";
            _exit(1);
        }
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        throw std::runtime_error("cannot generate " + path.string());
    }
}

Corpus prepareCorpus(int64_t messages, bench::Shapes shapes = bench::Shapes::plain) {
    fs::create_directories(benchDirectory());
    const std::string name = std::to_string(messages) + bench::shapesSuffix(shapes);
    const fs::path path = benchDirectory() / ("history-" + name + ".db");
    if (!fs::exists(path))
        generateHistoryFile(path, messages, shapes);
    Corpus corpus{messages, name, path, 0, 0, {}};
    corpus.chatId = largestGroupChat(path, &corpus.chatRows);
    corpus.lastYear = lastYearOf(path, corpus.chatId);
    return corpus;
}

// What every benchmark reports: peak memory since its start.
void resetPeakRss() {
    // On Linux, writing 5 here sets the peak resident size back to the current one. The temporary
    // stream is flushed and closed at the end of the statement, so the reset is done when the
    // function returns.
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The kernel reports kilobytes, and std::stod skips the leading blanks and stops at the unit:
// "VmHWM:  204800 kB" gives 200. Without such a line the result is 0.
double peakRssMegabytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    }
    return 0;
}

// --- the product's code path -------------------------------------------------

void detailComputation(const Corpus& corpus) {
    namespace reactions = ReactionStatsRepository;
    const auto& kinds = reaction_kind::displayOrder;
    const int64_t id = corpus.chatId;
    const auto db = MessagesSource::chatDb(corpus.path);
    benchmark::DoNotOptimize(reactions::totalMessages(id, db));
    benchmark::DoNotOptimize(reactions::totalReactions(id, db));
    benchmark::DoNotOptimize(reactions::messageShare(id, ContactNameCache::shared().snapshot(),
                                                     kShareRows, kShareMin, db));
    benchmark::DoNotOptimize(reactions::givenRatios(id, ContactNameCache::shared().snapshot(),
                                                    kinds, kRankRows, kRankMin, db));
    benchmark::DoNotOptimize(reactions::receivedRatios(id, ContactNameCache::shared().snapshot(),
                                                       kinds, kRankRows, kRankMin, kReceivedLimit,
                                                       kReceivedLimit, db));
    benchmark::DoNotOptimize(PremiumStatsRepository::computeAdvancedStats(
        id, ContactNameCache::shared().snapshot(), kAdvancedLimit, kAdvancedLimit, db));
}

// The same values through one ChatStatsLoad: each distinct scan once.
// `waves`: the three second-wave consumers run at once, as the screen does.
void wholeLoad(const Corpus& corpus, bool waves, const StatsPeriod& period = {}) {
    const auto& kinds = reaction_kind::displayOrder;
    ChatStatsLoad load(corpus.chatId, ContactNameCache::shared().snapshot(),
                       MessagesSource::chatDb(corpus.path), {kReceivedLimit, kAdvancedLimit},
                       period);
    benchmark::DoNotOptimize(load.totalMessages());
    benchmark::DoNotOptimize(load.totalReactions());
    benchmark::DoNotOptimize(load.messageShare(kShareRows, kShareMin));
    const auto policy = waves ? std::launch::async : std::launch::deferred;
    auto given = std::async(policy, [&] { return load.givenRatios(kinds, kRankRows, kRankMin); });
    auto received = std::async(policy, [&] {
        return load.receivedRatios(kinds, kRankRows, kRankMin, kReceivedLimit, kReceivedLimit);
    });
    auto advanced =
        std::async(policy, [&] { return load.advancedStats(kAdvancedLimit, kAdvancedLimit); });
    benchmark::DoNotOptimize(given.get());
    benchmark::DoNotOptimize(received.get());
    benchmark::DoNotOptimize(advanced.get());
}

// --- the same statements, bare ----------------------------------------------

struct Step {
    std::string sql;
    std::vector<int64_t> int64Binds;  // position 1
    std::vector<int32_t> int32Binds;  // positions 2...
};

// The statements detailComputation runs, in its order, with the history's
// message row conditions as the product adds them.
std::vector<Step> detailStatements(const Corpus& corpus) {
    using namespace stats_sql;
    sqlite3* raw = nullptr;
    sqlite3_open_v2(corpus.path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    const Connection connection(raw);
    const MessageRowFilter filter(connection);
    const auto m = [&](const std::string& sql) { return filter.statement(sql, "m"); };
    const auto r = [&](const std::string& sql) { return filter.statement(sql, "r"); };
    const int64_t chatId = corpus.chatId;
    const Step perPerson{m(kMessagesPerPerson), {chatId}, {}};
    return {
        {m(kTotalMessages), {chatId}, {}},
        {r(kTotalReactions), {chatId}, {}},
        perPerson,
        {r(kReactionsGiven), {chatId}, {}},
        perPerson,
        {m(kSenderByGuid), {chatId}, {kReceivedLimit}},
        {r(kReactionsReceived), {chatId}, {kReceivedLimit}},
        perPerson,
        {m(kSenderByGuid), {chatId}, {kAdvancedLimit}},
        {r(kLaughEdges), {chatId}, {2003, kAdvancedLimit}},
        {r(reactionAggregates()), {chatId}, {kAdvancedLimit}},
        perPerson,
    };
}

// Steps every row and touches every column the way the product reads it.
int64_t runBare(const RawDb& db, const Step& step, int64_t* bytes) {
    RawStatement statement(db, step.sql);
    sqlite3_stmt* s = statement.get();
    sqlite3_bind_int64(s, 1, step.int64Binds[0]);
    for (size_t i = 0; i < step.int32Binds.size(); ++i)
        sqlite3_bind_int(s, static_cast<int>(i + 2), step.int32Binds[i]);
    return bench::stepEveryColumn(s, bytes);
}

int64_t bareStatements(const Corpus& corpus, int64_t* bytes) {
    RawDb db(corpus.path);
    int64_t rows = 0;
    for (const Step& step : detailStatements(corpus)) rows += runBare(db, step, bytes);
    return rows;
}

// The floor: one statement reading every row of the chat once, with the
// join and the columns the statistics need.
constexpr const char* kSingleRead =
    "SELECT m.guid, m.associated_message_guid, m.associated_message_type, m.is_from_me,\n"
    "  h.id, m.date\n"
    "FROM message m\n"
    "JOIN chat_message_join cmj ON cmj.message_id = m.ROWID\n"
    "LEFT JOIN handle h ON h.ROWID = m.handle_id\n"
    "WHERE cmj.chat_id = ?;";

int64_t singleRead(const Corpus& corpus, int64_t* bytes) {
    RawDb db(corpus.path);
    return runBare(db, {kSingleRead, {corpus.chatId}, {}}, bytes);
}

// The product opens a connection per query function; this isolates that cost.
int64_t bareStatementsOwnConnections(const Corpus& corpus, int64_t* bytes) {
    int64_t rows = 0;
    for (const Step& step : detailStatements(corpus)) {
        RawDb db(corpus.path);
        sqlite3_busy_timeout(db.get(), 1500);
        rows += runBare(db, step, bytes);
    }
    return rows;
}

void printQueryPlans(const Corpus& corpus) {
    RawDb db(corpus.path);
    std::cerr << "Query plans (" << corpus.path.filename().string() << ", chat " << corpus.chatId
              << "):\n";
    for (const Step& step : detailStatements(corpus)) {
        RawStatement plan(db, "EXPLAIN QUERY PLAN " + step.sql);
        std::cerr << "  " << step.sql.substr(0, step.sql.find('\n', 8)) << " ...\n";
        while (sqlite3_step(plan.get()) == SQLITE_ROW) {
            std::cerr << "      "
                      << reinterpret_cast<const char*>(sqlite3_column_text(plan.get(), 3)) << "\n";
        }
    }
}

// Call it after the timing loop: the peak is read at this moment and covers what happened since
// resetPeakRss.
void addCorpusCounters(benchmark::State& state, const Corpus& corpus) {
    state.counters["chat_rows"] = static_cast<double>(corpus.chatRows);
    state.counters["peak_rss_MB"] = peakRssMegabytes();
}

void BM_DetailComputation(benchmark::State& state, const Corpus* corpus) {
    resetPeakRss();
    for (auto _ : state) detailComputation(*corpus);
    addCorpusCounters(state, *corpus);
}

// The function to run is a template argument, so one body serves both bare variants. rows keeps
// the last iteration's count, while bytes runs on across iterations and is not reported.
template <int64_t (*run)(const Corpus&, int64_t*)>
void BM_Bare(benchmark::State& state, const Corpus* corpus) {
    resetPeakRss();
    int64_t rows = 0, bytes = 0;
    for (auto _ : state) rows = run(*corpus, &bytes);
    state.counters["rows"] = static_cast<double>(rows);
    addCorpusCounters(state, *corpus);
}

// The contenders alternately within each iteration, so a busy machine slows
// them alike; CPU time of the process, medians over the iterations. The
// whole load runs its second wave on three threads, as the screen does, and
// its wall time is reported beside its CPU time.
void BM_Paired(benchmark::State& state, const Corpus* corpus) {
    std::vector<double> product, load, loadWall, periodLoad, periodLoadWall, bare, bareOwn, floor;
    int64_t bytes = 0;
    for (auto _ : state) {
        product.push_back(bench::cpuMilliseconds([&] { detailComputation(*corpus); }));
        double cpu = 0;
        loadWall.push_back(bench::wallMilliseconds(
            [&] { cpu = bench::cpuMilliseconds([&] { wholeLoad(*corpus, true); }); }));
        load.push_back(cpu);
        periodLoadWall.push_back(bench::wallMilliseconds([&] {
            cpu = bench::cpuMilliseconds([&] { wholeLoad(*corpus, true, corpus->lastYear); });
        }));
        periodLoad.push_back(cpu);
        bare.push_back(bench::cpuMilliseconds([&] { bareStatements(*corpus, &bytes); }));
        bareOwn.push_back(
            bench::cpuMilliseconds([&] { bareStatementsOwnConnections(*corpus, &bytes); }));
        floor.push_back(bench::cpuMilliseconds([&] { singleRead(*corpus, &bytes); }));
    }
    state.counters["product_cpu_ms"] = bench::median(product);
    state.counters["load_cpu_ms"] = bench::median(load);
    state.counters["load_wall_ms"] = bench::median(loadWall);
    state.counters["last_year_load_cpu_ms"] = bench::median(periodLoad);
    state.counters["last_year_load_wall_ms"] = bench::median(periodLoadWall);
    state.counters["last_year_ratio"] = bench::median(periodLoad) / bench::median(load);
    state.counters["bare_cpu_ms"] = bench::median(bare);
    state.counters["bare_own_conn_cpu_ms"] = bench::median(bareOwn);
    state.counters["ratio"] = bench::median(product) / bench::median(bare);
    state.counters["ratio_own_conn"] = bench::median(product) / bench::median(bareOwn);
    state.counters["load_ratio"] = bench::median(load) / bench::median(bare);
    state.counters["load_ratio_own_conn"] = bench::median(load) / bench::median(bareOwn);
    state.counters["single_read_cpu_ms"] = bench::median(floor);
    state.counters["load_floor_ratio"] = bench::median(load) / bench::median(floor);
    state.counters["product_floor_ratio"] = bench::median(product) / bench::median(floor);
}

void BM_WholeLoad(benchmark::State& state, const Corpus* corpus) {
    resetPeakRss();
    for (auto _ : state) wholeLoad(*corpus, true);
    addCorpusCounters(state, *corpus);
}

void BM_LastYearLoad(benchmark::State& state, const Corpus* corpus) {
    resetPeakRss();
    for (auto _ : state) wholeLoad(*corpus, true, corpus->lastYear);
    addCorpusCounters(state, *corpus);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    std::vector<Corpus> corpora;
    // The larger histories take minutes to generate and gigabytes to keep:
    // VIBELOOM_BENCH_LARGE=1 adds them.
    // Plain histories at every size, and one of real shapes (edited and
    // unsent messages, texts only in attributedBody, tapbacks of every kind)
    // beside the plain one of its size.
    std::vector<std::pair<int64_t, bench::Shapes>> histories = {{100'000, bench::Shapes::plain},
                                                                {1'000'000, bench::Shapes::plain},
                                                                {1'000'000, bench::Shapes::real}};
    if (const char* large = std::getenv("VIBELOOM_BENCH_LARGE"); large && *large == '1') {
        histories.insert(histories.end(),
                         {{5'000'000, bench::Shapes::plain}, {10'000'000, bench::Shapes::plain}});
    }
    corpora.reserve(histories.size());
    for (const auto& [messages, shapes] : histories) {
        corpora.push_back(prepareCorpus(messages, shapes));
        int64_t bytes = 0;
        bareStatements(corpora.back(), &bytes);  // warm the page cache for both contenders
    }
    printQueryPlans(corpora.back());
    for (const Corpus& corpus : corpora) {
        const std::string& size = corpus.name;
        benchmark::RegisterBenchmark(("DetailComputation/" + size).c_str(), BM_DetailComputation,
                                     &corpus)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("WholeLoad/" + size).c_str(), BM_WholeLoad, &corpus)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("LastYearLoad/" + size).c_str(), BM_LastYearLoad, &corpus)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("SingleRead/" + size).c_str(), BM_Bare<singleRead>, &corpus)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("BareStatements/" + size).c_str(), BM_Bare<bareStatements>,
                                     &corpus)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("BareStatementsOwnConnections/" + size).c_str(),
                                     BM_Bare<bareStatementsOwnConnections>, &corpus)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("Paired/" + size).c_str(), BM_Paired, &corpus)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(corpus.messages >= 5'000'000   ? 3
                         : corpus.messages >= 1'000'000 ? 7
                                                        : 31);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
