// Peak memory of reading a large vCard file into the contact name cache, as
// `--contacts FILE` does: 100,000 and 1,000,000 generated cards. Each read
// runs in a child process of its own, so its peak resident size (ru_maxrss)
// is its own; a child that reads nothing gives the baseline in the same run.
// Counters: file_mb, peak_mb, baseline_mb, peak_over_file (the target is at
// most 2) and added_over_file ((peak - baseline) / file size).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <stdexcept>

#include "bench_history.h"
#include "contacts/address_book.h"
#include "contacts/contact_name_cache.h"
#include "support/vcard_fixture.h"

namespace {

using namespace vibeloom;

constexpr int kChunkCards = 10'000;

// Written once per size, a chunk at a time, so the writer never holds it all.
std::filesystem::path vCardFile(int cards) {
    const auto path = bench::benchDirectory() / ("contacts-" + std::to_string(cards) + ".vcf");
    if (!std::filesystem::exists(path)) {
        const auto partial = std::filesystem::path(path).concat(".writing");
        {
            std::ofstream out(partial, std::ios::binary | std::ios::trunc);
            for (int written = 0; written < cards; written += kChunkCards)
                out << makeVCardText(std::min(kChunkCards, cards - written),
                                     static_cast<uint64_t>(written) + 7);
            if (!out)
                throw std::runtime_error("cannot write " + partial.string());
        }
        std::filesystem::rename(partial, path);
    }
    return path;
}

// Peak resident size, in bytes, of a child that runs work and exits.
template <typename Work>
double childPeakBytes(Work work) {
    const pid_t pid = ::fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        int status = 0;
        try {
            work();
        } catch (...) {
            status = 1;
        }
        std::_Exit(status);
    }
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("the measured child failed");
    return static_cast<double>(usage.ru_maxrss) * 1024.0;
}

void readIntoTheCache(const std::filesystem::path& file) {
    auto book = std::make_shared<contacts::FileAddressBook>(
        std::vector<std::filesystem::path>{file},
        [] { return contacts::AuthorizationStatus::Authorized; });
    ContactNameCache::shared().setAddressBook(book);
    ContactNameCache::shared().warmIfNeeded();
    if (ContactNameCache::shared().displayName("+1 555 000 0000").empty())
        std::_Exit(2);
}

void BM_VCardReadPeakMemory(benchmark::State& state) {
    const auto file = vCardFile(static_cast<int>(state.range(0)));
    const double fileBytes = static_cast<double>(std::filesystem::file_size(file));
    double peak = 0, baseline = 0;
    for (auto _ : state) {
        baseline = childPeakBytes([] {});
        peak = childPeakBytes([&file] { readIntoTheCache(file); });
    }
    constexpr double kMb = 1024.0 * 1024.0;
    state.counters["file_mb"] = fileBytes / kMb;
    state.counters["peak_mb"] = peak / kMb;
    state.counters["baseline_mb"] = baseline / kMb;
    state.counters["peak_over_file"] = peak / fileBytes;
    state.counters["added_over_file"] = (peak - baseline) / fileBytes;
}
BENCHMARK(BM_VCardReadPeakMemory)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
