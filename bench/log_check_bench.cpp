// What judging a -wal frame by frame costs an open: a generated history
// whose newest 200,000 messages are still in its log (tens of megabytes),
// opened read-only and asked for one count, which makes SQLite read and
// index the whole log itself:
//  - bare: sqlite3_open_v2 with readonly_shm, as openReadOnlyDatabase opens
//    such a copy, and the count;
//  - checked: openReadOnlyDatabase, which judges the log first, and the count;
//  - check: the log check alone.
// Counters bare_ms, checked_ms, check_ms (medians of process CPU time over
// several turns in this process), ratio = checked / bare, log_MB.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_history.h"
#include "bench_measure.h"
#include "history_generator.h"
#include "sqlite/read_only_database.h"
#include "sqlite/write_ahead_log.h"

namespace {

namespace fs = std::filesystem;
using namespace vibeloom;

constexpr int64_t kMessages = 400'000;
constexpr int64_t kLoggedMessages = 200'000;
constexpr int kTurns = 7;
constexpr const char* kCount = "SELECT COUNT(*) FROM message";

fs::path loggedHistory() {
    const fs::path dir = bench::benchDirectory() / "logged-history";
    const fs::path path = dir / "chat.db";
    if (!fs::exists(path.string() + "-wal")) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        history::HistoryOptions options;
        options.seed = 2024;
        options.messageCount = kMessages;
        options.wal = true;
        options.walTailMessages = kLoggedMessages;
        history::generateHistory(path, options);
    }
    return path;
}

double cpuNow() {
    return bench::clockMilliseconds(CLOCK_PROCESS_CPUTIME_ID);
}

int64_t count(sqlite3* db) {
    sqlite3_stmt* statement = nullptr;
    int64_t rows = -1;
    if (sqlite3_prepare_v2(db, kCount, -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
        rows = sqlite3_column_int64(statement, 0);
    }
    sqlite3_finalize(statement);
    return rows;
}

int64_t bare(const fs::path& path) {
    sqlite3* db = nullptr;
    const std::string uri = "file:" + path.string() + "?readonly_shm=1";
    sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI,
                    nullptr);
    const int64_t rows = count(db);
    sqlite3_close(db);
    return rows;
}

int64_t checked(const fs::path& path) {
    Connection connection;
    if (sqlite::openReadOnlyDatabase(path, connection).code != SQLITE_OK)
        throw std::runtime_error("cannot open " + path.string());
    return count(connection.get());
}

void BM_LogCheck(benchmark::State& state) {
    const fs::path path = loggedHistory();
    const fs::path log = path.string() + "-wal";
    uint32_t pageSize = 4096;
    {
        sqlite3* db = nullptr;
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &statement, nullptr);
        if (sqlite3_step(statement) == SQLITE_ROW)
            pageSize = static_cast<uint32_t>(sqlite3_column_int(statement, 0));
        sqlite3_finalize(statement);
        sqlite3_close(db);
    }
    if (bare(path) != checked(path) || bare(path) < kMessages)
        throw std::runtime_error("the checked open reads another history");
    for (auto _ : state) {
        std::vector<double> bareMs, checkedMs, checkMs;
        for (int turn = 0; turn < kTurns; ++turn) {
            double start = cpuNow();
            benchmark::DoNotOptimize(bare(path));
            bareMs.push_back(cpuNow() - start);
            start = cpuNow();
            benchmark::DoNotOptimize(checked(path));
            checkedMs.push_back(cpuNow() - start);
            start = cpuNow();
            if (sqlite::inspectLog(log, pageSize) != sqlite::LogState::Readable)
                throw std::runtime_error("the generated log is judged damaged");
            checkMs.push_back(cpuNow() - start);
        }
        state.counters["bare_ms"] = bench::median(bareMs);
        state.counters["checked_ms"] = bench::median(checkedMs);
        state.counters["check_ms"] = bench::median(checkMs);
        state.counters["ratio"] = bench::median(checkedMs) / bench::median(bareMs);
        state.counters["log_MB"] = static_cast<double>(fs::file_size(log)) / (1024.0 * 1024.0);
    }
}
BENCHMARK(BM_LogCheck)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
