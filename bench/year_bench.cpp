// The year in messages (a calendar year and all time) of a generated
// 1,000,000-message history, against its statements run bare through the C
// API in the same process: the chats and their members, the rows statement
// stepped with every column read (the same effective-text function
// registered) once per date unit, and the earlier-contacts statement for a
// year.
//
// Histories are cached in $VIBELOOM_BENCH_DIR (default: ~/.cache/vibeloom/bench).
// The Paired benchmark alternates the contenders within each iteration, so a
// busy machine slows both alike, and reports medians of process CPU time and
// their ratio. With --ten-million it also reads all time of a 10,000,000-message
// history and reports the process's peak resident memory afterwards.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_history.h"
#include "bench_measure.h"
#include "contacts/contact_name_cache.h"
#include "sqlite/sqlite_handles.h"
#include "stats/period_calendar.h"
#include "store/message_row_filter.h"
#include "year/year_in_messages.h"
#include "year/year_sql.h"

namespace {

namespace fs = std::filesystem;
using namespace vibeloom;

constexpr const char* kZone = "Europe/Berlin";

struct Corpus {
    std::string name;
    fs::path path;
    StatsPeriod period;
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

// Steps every row and touches every column; `bind` binds the parameters.
template <typename Bind>
int64_t runBare(const Connection& db, const std::string& sql, int64_t* bytes, Bind bind) {
    Statement statement = Statement::prepare(db, sql, ErrorCode::unreported);
    bind(statement);
    sqlite3_stmt* s = statement.get();
    return bench::stepEveryColumn(s, bytes);
}

int64_t bareStatements(const Corpus& corpus) {
    const Connection db = openBare(corpus.path);
    sqlite3_busy_timeout(db.get(), 1500);
    int64_t bytes = 0;
    const MessageRowFilter filter(db);
    const auto none = [](Statement&) {};
    int64_t rows = runBare(db, year_sql::kChatHandles, &bytes, none);
    rows += runBare(db, year_sql::kChats, &bytes, none);
    const std::string rowsSql = year_sql::rows(db, filter);
    for (const DateValueRange& range : year_sql::periodRanges(corpus.period))
        rows += runBare(db, rowsSql, &bytes, [&](Statement& s) { year_sql::bindRange(s, range); });
    if (!corpus.period.isAllTime())
        rows += runBare(db, year_sql::chatsWrittenBefore(filter), &bytes,
                        [&](Statement& s) { year_sql::bindBefore(s, corpus.period); });
    benchmark::DoNotOptimize(bytes);
    return rows;
}

void wholeYear(const Corpus& corpus) {
    benchmark::DoNotOptimize(yearInMessages(MessagesSource::chatDb(corpus.path),
                                            ContactNameCache::shared().snapshot(), corpus.period,
                                            kZone));
}

void BM_Year(benchmark::State& state, const Corpus* corpus) {
    for (auto _ : state) wholeYear(*corpus);
}

void BM_Bare(benchmark::State& state, const Corpus* corpus) {
    int64_t rows = 0;
    for (auto _ : state) rows = bareStatements(*corpus);
    state.counters["rows_read"] = static_cast<double>(rows);
}

void BM_Paired(benchmark::State& state, const Corpus* corpus) {
    std::vector<double> product, bare;
    for (auto _ : state) {
        product.push_back(bench::cpuMilliseconds([&] { wholeYear(*corpus); }));
        bare.push_back(bench::cpuMilliseconds([&] { bareStatements(*corpus); }));
    }
    state.counters["year_cpu_ms"] = bench::median(product);
    state.counters["bare_cpu_ms"] = bench::median(bare);
    state.counters["ratio"] = bench::median(product) / bench::median(bare);
}

// All time of the largest history, once, and the peak resident memory after.
void BM_PeakMemory(benchmark::State& state, const Corpus* corpus) {
    for (auto _ : state) wholeYear(*corpus);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_mb"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
    bool tenMillion = false;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--ten-million") == 0)
            tenMillion = true;
        else
            args.push_back(argv[i]);
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    const fs::path history = bench::benchHistory(1'000'000);
    // The generated history runs from 2016 to mid-2025: 2020 is a whole year of it.
    std::vector<Corpus> corpora{{"year-2020", history, PeriodCalendar(kZone).calendarYear(2020)},
                                {"all-time", history, {}}};
    for (const Corpus& corpus : corpora) bareStatements(corpus);  // warm the page cache
    for (const Corpus& corpus : corpora) {
        benchmark::RegisterBenchmark(("Year/" + corpus.name).c_str(), BM_Year, &corpus)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("BareStatements/" + corpus.name).c_str(), BM_Bare, &corpus)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("Paired/" + corpus.name).c_str(), BM_Paired, &corpus)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(7);
    }
    const Corpus large{
        "all-time-10m", tenMillion ? bench::benchHistory(10'000'000) : fs::path(), {}};
    if (tenMillion)
        benchmark::RegisterBenchmark("PeakMemory/all-time-10m", BM_PeakMemory, &large)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
