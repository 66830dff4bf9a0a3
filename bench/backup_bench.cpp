// Reading an encrypted iPhone backup against reading the plain database it
// was made from, on the largest group chat of a 1,000,000-message history:
//  - the detail statistics (one ChatStatsLoad, as the CLI's stats) through
//    the backup's decrypting VFS vs the same on the plain file, after
//    unlocking; counters plain_ms, backup_ms, ratio (target <= 1.3) and the
//    peak resident growth of each run, peak_plain_MB, peak_backup_MB and
//    their difference (target within 64 MB);
//  - unlocking (reading the plists, both key derivations, unwrapping, opening
//    Manifest.db and checking the files) vs OpenSSL's own two PBKDF2 runs for
//    the same counts (10,000,000 SHA-256 rounds, 10,000 SHA-1 rounds, as
//    iOS); counters openssl_ms, unlock_ms, ratio (target <= 1.1);
//  - the property-list bounds check vs the parse it guards, on the
//    backup's Manifest.plist and Info.plist; counters check_ms, parse_ms,
//    ratio (the check's share of the parse).
// Each side runs several times in turn in this process and the medians of
// their process CPU times are compared (the machines these run on are
// shared, and wall time under load says more about the neighbours). Histories and the backup are
// cached in $VIBELOOM_BENCH_DIR (default ~/.cache/vibeloom/bench); they are written in child
// processes so that the writer's memory never counts.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "backup/backup.h"
#include "backup/property_list.h"
#include "backup_writer.h"
#include "bench_history.h"
#include "bench_measure.h"
#include "contacts/contact_name_cache.h"
#include "history_generator.h"
#include "stats/chat_stats_load.h"

namespace {

namespace fs = std::filesystem;
using namespace vibeloom;
using vibeloom::bench::benchDirectory;

constexpr int64_t kMessages = 1'000'000;
constexpr const char* kPassword = "vibeloom bench";
constexpr int64_t kShareRows = 50, kShareMin = 5, kRankRows = 10, kRankMin = 30;
constexpr int32_t kReceivedLimit = 50'000, kAdvancedLimit = 120'000;
constexpr int kRuns = 5;

template <typename F>
void inChildProcess(const std::string& what, F&& work) {
    const pid_t child = fork();
    if (child == 0) {
        try {
            work();
            _exit(0);
        } catch (const std::exception& e) {
            std::cerr << what << ": " << e.what() << "\n";
            _exit(1);
        }
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        throw std::runtime_error("cannot write " + what);
    }
}

struct Corpus {
    fs::path plain;
    fs::path backup;
    int64_t chatId = 0;
};

int64_t largestGroupChat(const fs::path& path) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    std::unique_ptr<sqlite3, decltype(&sqlite3_close)> owner(db, &sqlite3_close);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(
        db,
        "SELECT cmj.chat_id, COUNT(*) AS n FROM chat_message_join cmj "
        "WHERE cmj.chat_id IN (SELECT chat_id FROM chat_handle_join "
        "GROUP BY chat_id HAVING COUNT(*) > 1) GROUP BY cmj.chat_id ORDER BY n DESC LIMIT 1",
        -1, &statement, nullptr);
    const bool found = statement && sqlite3_step(statement) == SQLITE_ROW;
    const int64_t id = found ? sqlite3_column_int64(statement, 0) : 0;
    sqlite3_finalize(statement);
    if (!found)
        throw std::runtime_error("no group chat in " + path.string());
    return id;
}

const Corpus& corpus() {
    static const Corpus prepared = [] {
        Corpus c;
        c.plain = benchDirectory() / ("history-" + std::to_string(kMessages) + ".db");
        if (!fs::exists(c.plain)) {
            inChildProcess(c.plain.string(), [&] {
                history::HistoryOptions options;
                options.messageCount = kMessages;
                options.seed = 1;
                options.overwrite = true;
                history::generateHistory(c.plain, options);
            });
        }
        c.backup = benchDirectory() / ("backup-" + std::to_string(kMessages) + "-encrypted");
        if (!fs::exists(c.backup)) {
            inChildProcess(c.backup.string(), [&] {
                history::BackupOptions options;
                options.password = kPassword;
                history::writeBackup(c.backup, c.plain, options);
            });
        }
        c.chatId = largestGroupChat(c.plain);
        return c;
    }();
    return prepared;
}

double cpuNow() {
    return bench::clockMilliseconds(CLOCK_PROCESS_CPUTIME_ID);
}

template <typename F>
double timed(F&& f) {
    const double start = cpuNow();
    f();
    return cpuNow() - start;
}

void resetPeakRss() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

double residentMegabytes(const char* field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(field, 0) == 0)
            return std::stod(line.substr(std::string(field).size())) / 1024.0;
    }
    return 0;
}

// The detail screen's numbers through one load, one after another.
void detailLoad(const MessagesSource& source, int64_t chatId) {
    const auto& kinds = reaction_kind::displayOrder;
    ChatStatsLoad load(chatId, ContactNameCache::shared().snapshot(), source,
                       {kReceivedLimit, kAdvancedLimit});
    benchmark::DoNotOptimize(load.totalMessages());
    benchmark::DoNotOptimize(load.totalReactions());
    benchmark::DoNotOptimize(load.messageShare(kShareRows, kShareMin));
    benchmark::DoNotOptimize(load.givenRatios(kinds, kRankRows, kRankMin));
    benchmark::DoNotOptimize(
        load.receivedRatios(kinds, kRankRows, kRankMin, kReceivedLimit, kReceivedLimit));
    benchmark::DoNotOptimize(load.advancedStats(kAdvancedLimit, kAdvancedLimit));
}

std::shared_ptr<const backup::Backup> unlock(const fs::path& folder) {
    const backup::LockedBackup locked = backup::LockedBackup::read(folder);
    std::string text = kPassword;
    const backup::SecretBytes key = locked.deriveKey(backup::SecretBytes::takeString(text));
    return backup::Backup::open(locked, &key);
}

// What the detail statistics and one peak cost, run by run.
struct Run {
    double ms;
    double peakGrowthMB;
};

Run measuredLoad(const MessagesSource& source, int64_t chatId) {
    resetPeakRss();
    const double before = residentMegabytes("VmRSS:");
    const double ms = timed([&] { detailLoad(source, chatId); });
    return {ms, residentMegabytes("VmHWM:") - before};
}

void BM_DetailStatisticsBackupVsPlain(benchmark::State& state) {
    const Corpus& c = corpus();
    const std::shared_ptr<const backup::Backup> opened = unlock(c.backup);
    const MessagesSource plain = MessagesSource::chatDb(c.plain);
    const MessagesSource encrypted = MessagesSource::iPhoneBackup(opened);
    detailLoad(plain, c.chatId);  // both warm in the page cache
    detailLoad(encrypted, c.chatId);
    std::vector<double> plainMs, backupMs, plainPeak, backupPeak;
    for (auto _ : state) {
        for (int i = 0; i < kRuns; ++i) {
            const Run p = measuredLoad(plain, c.chatId);
            const Run b = measuredLoad(encrypted, c.chatId);
            plainMs.push_back(p.ms);
            backupMs.push_back(b.ms);
            plainPeak.push_back(p.peakGrowthMB);
            backupPeak.push_back(b.peakGrowthMB);
        }
    }
    state.counters["plain_ms"] = bench::median(plainMs);
    state.counters["backup_ms"] = bench::median(backupMs);
    state.counters["ratio"] = bench::median(backupMs) / bench::median(plainMs);
    state.counters["peak_plain_MB"] = *std::max_element(plainPeak.begin(), plainPeak.end());
    state.counters["peak_backup_MB"] = *std::max_element(backupPeak.begin(), backupPeak.end());
    state.counters["peak_diff_MB"] =
        state.counters["peak_backup_MB"] - state.counters["peak_plain_MB"];
}
BENCHMARK(BM_DetailStatisticsBackupVsPlain)->Iterations(1)->Unit(benchmark::kMillisecond);

// The two derivations alone, straight through OpenSSL, with the backup's
// counts and salt sizes.
void opensslDerivation() {
    unsigned char salt[20] = {1}, first[32], second[32];
    PKCS5_PBKDF2_HMAC(kPassword, static_cast<int>(std::char_traits<char>::length(kPassword)), salt,
                      sizeof salt, 10'000'000, EVP_sha256(), sizeof first, first);
    PKCS5_PBKDF2_HMAC(reinterpret_cast<const char*>(first), sizeof first, salt, sizeof salt, 10'000,
                      EVP_sha1(), sizeof second, second);
    benchmark::DoNotOptimize(second);
}

void BM_UnlockVsOpenSslPbkdf2(benchmark::State& state) {
    const Corpus& c = corpus();
    std::vector<double> openssl, unlocking;
    for (auto _ : state) {
        for (int i = 0; i < 3; ++i) {
            openssl.push_back(timed(opensslDerivation));
            unlocking.push_back(timed([&] { benchmark::DoNotOptimize(unlock(c.backup)); }));
        }
    }
    state.counters["openssl_ms"] = bench::median(openssl);
    state.counters["unlock_ms"] = bench::median(unlocking);
    state.counters["ratio"] = bench::median(unlocking) / bench::median(openssl);
}
BENCHMARK(BM_UnlockVsOpenSslPbkdf2)->Iterations(1)->Unit(benchmark::kMillisecond);

// The bounds check before libplist against the whole parse (which includes
// it), on the backup's own Manifest.plist (binary) and Info.plist (XML).
void BM_PropertyListCheckVsParse(benchmark::State& state) {
    const Corpus& c = corpus();
    std::vector<std::vector<unsigned char>> lists;
    for (const char* name : {"Manifest.plist", "Info.plist"}) {
        std::ifstream in(c.backup / name, std::ios::binary);
        lists.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    constexpr int kRepeats = 2000;
    std::vector<double> checking, parsing;
    for (auto _ : state) {
        for (int i = 0; i < kRuns; ++i) {
            checking.push_back(timed([&] {
                for (int n = 0; n < kRepeats; ++n)
                    for (const auto& list : lists)
                        benchmark::DoNotOptimize(backup::checkPropertyListBounds(list));
            }));
            parsing.push_back(timed([&] {
                for (int n = 0; n < kRepeats; ++n)
                    for (const auto& list : lists)
                        benchmark::DoNotOptimize(backup::PropertyList::parse(list));
            }));
        }
    }
    state.counters["check_ms"] = bench::median(checking);
    state.counters["parse_ms"] = bench::median(parsing);
    state.counters["ratio"] = bench::median(checking) / bench::median(parsing);
}
BENCHMARK(BM_PropertyListCheckVsParse)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
