// A chat's whole activity (months, heatmap, conversations, replies, streaks,
// busiest days, emoji) for the largest group chat of a generated history,
// against its two statements run bare through the C API in the same process:
// the rows statement stepped with both columns read, and the texts statement
// with the same effective-text function registered.
//
// Histories are cached in $VIBELOOM_BENCH_DIR (default: ~/.cache/vibeloom/bench).
// The Paired benchmark alternates the contenders within each iteration, so a
// busy machine slows both alike, and reports medians of process CPU time and
// their ratio.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <ctime>
#include <stdexcept>
#include <string>
#include <vector>

#include "activity/activity_repository.h"
#include "activity/activity_sql.h"
#include "bench_history.h"
#include "bench_measure.h"
#include "contacts/contact_name_cache.h"
#include "sqlite/sqlite_handles.h"
#include "store/attributed_body.h"
#include "store/message_row_filter.h"

namespace {

namespace fs = std::filesystem;
using namespace vibeloom;

struct Corpus {
    int64_t messages;
    fs::path path;
    int64_t chatId = 0;
    int64_t chatRows = 0;
};

Connection openBare(const fs::path& path) {
    sqlite3* db = nullptr;
    const int rc =
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    Connection connection(db);
    if (rc != SQLITE_OK)
        throw std::runtime_error("cannot open " + path.string());
    return connection;
}

class RawStatement {
  public:
    RawStatement(const Connection& db, const std::string& sql) {
        if (sqlite3_prepare_v2(db.get(), sql.c_str(), -1, &stmt_, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db.get()));
    }
    ~RawStatement() { sqlite3_finalize(stmt_); }
    RawStatement(const RawStatement&) = delete;
    RawStatement& operator=(const RawStatement&) = delete;
    sqlite3_stmt* get() const { return stmt_; }

  private:
    sqlite3_stmt* stmt_ = nullptr;
};

void largestGroupChat(Corpus& corpus) {
    const Connection db = openBare(corpus.path);
    RawStatement statement(db,
                           "SELECT cmj.chat_id, COUNT(*) AS n FROM chat_message_join cmj\n"
                           "WHERE cmj.chat_id IN (SELECT chat_id FROM chat_handle_join\n"
                           "                      GROUP BY chat_id HAVING COUNT(*) > 1)\n"
                           "GROUP BY cmj.chat_id ORDER BY n DESC LIMIT 1;");
    if (sqlite3_step(statement.get()) != SQLITE_ROW)
        throw std::runtime_error("no group chat");
    corpus.chatId = sqlite3_column_int64(statement.get(), 0);
    corpus.chatRows = sqlite3_column_int64(statement.get(), 1);
}

// Steps every row and touches every column.
int64_t runBare(const Connection& db, const std::string& sql, int64_t chatId, int64_t* bytes) {
    RawStatement statement(db, sql);
    sqlite3_stmt* s = statement.get();
    sqlite3_bind_int64(s, 1, chatId);
    return bench::stepEveryColumn(s, bytes);
}

int64_t bareStatements(const Corpus& corpus) {
    const Connection db = openBare(corpus.path);
    sqlite3_busy_timeout(db.get(), 1500);
    int64_t bytes = 0;
    const MessageRowFilter filter(db);
    int64_t rows = runBare(db, filter.statement(activity_sql::kRows), corpus.chatId, &bytes);
    rows += runBare(db, filter.statement(readingEffectiveText(db, activity_sql::kTexts)),
                    corpus.chatId, &bytes);
    benchmark::DoNotOptimize(bytes);
    return rows;
}

void wholeActivity(const Corpus& corpus) {
    benchmark::DoNotOptimize(
        ActivityRepository::chatActivity(corpus.chatId, ContactNameCache::shared().snapshot(),
                                         MessagesSource::chatDb(corpus.path), {}, "Europe/Berlin"));
}

void BM_Activity(benchmark::State& state, const Corpus* corpus) {
    for (auto _ : state) wholeActivity(*corpus);
    state.counters["chat_rows"] = static_cast<double>(corpus->chatRows);
}

void BM_Bare(benchmark::State& state, const Corpus* corpus) {
    int64_t rows = 0;
    for (auto _ : state) rows = bareStatements(*corpus);
    state.counters["rows_read"] = static_cast<double>(rows);
}

void BM_Paired(benchmark::State& state, const Corpus* corpus) {
    std::vector<double> product, bare;
    for (auto _ : state) {
        product.push_back(bench::cpuMilliseconds([&] { wholeActivity(*corpus); }));
        bare.push_back(bench::cpuMilliseconds([&] { bareStatements(*corpus); }));
    }
    state.counters["activity_cpu_ms"] = bench::median(product);
    state.counters["bare_cpu_ms"] = bench::median(bare);
    state.counters["ratio"] = bench::median(product) / bench::median(bare);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // The plain history, and one whose texts are mostly only in attributedBody
    // as recent Macs keep them.
    std::vector<Corpus> corpora{{1'000'000, bench::benchHistory(1'000'000)},
                                {1'000'000, bench::benchHistory(1'000'000, 0.8)}};
    for (Corpus& corpus : corpora) {
        largestGroupChat(corpus);
        bareStatements(corpus);  // warm the page cache for both contenders
    }
    for (const Corpus& corpus : corpora) {
        const std::string name = corpus.path.stem().string();
        benchmark::RegisterBenchmark(("Activity/" + name).c_str(), BM_Activity, &corpus)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("BareStatements/" + name).c_str(), BM_Bare, &corpus)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("Paired/" + name).c_str(), BM_Paired, &corpus)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(9);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
