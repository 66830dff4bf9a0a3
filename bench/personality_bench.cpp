// The six trait scores over the screen's 3,000 messages, the sentiment
// scorer's share of them, and the chat profile pipeline with the descriptor
// stubbed out on the largest chat of a 1,000,000-message history, against
// its query run bare through the C API.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <time.h>

#include <algorithm>

#include "bench_history.h"
#include "contacts/contact_name_cache.h"
#include "personality/personality_stats_repository.h"
#include "personality/personality_traits.h"
#include "text/text_terms.h"

namespace {

using namespace vibeloom;

// Thread CPU time: the machine is shared, so wall time would measure the neighbours.
double cpuSeconds() {
    timespec t{};
    // Counts only the calling thread's CPU time, so work handed to another thread would be missing
    // from every figure built on this clock.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    // Both fields are needed: 2 s and 500,000,000 ns become 2.5.
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}
namespace repo = vibeloom::personality;

constexpr int64_t kHistoryMessages = 1'000'000;

// The fixture the benchmarks share: the query benchmarks use the path and chat id, the trait
// benchmarks only the texts.
struct LargestChat {
    std::filesystem::path database;
    int64_t chatId = 0;
    std::vector<std::string> latestTexts;  // cleaned, all senders, newest first
};

// Ranks chats by their rows in the join table, without reading the messages themselves. An empty
// table yields no row and so the id 0.
int64_t largestChatId(const std::filesystem::path& database) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(
        db, "SELECT chat_id FROM chat_message_join GROUP BY chat_id ORDER BY COUNT(*) DESC LIMIT 1",
        -1, &statement, nullptr);
    const int64_t id =
        sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : 0;
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return id;
}

const LargestChat& largestChat() {
    // Built on the first call and kept for the life of the process, so references to it stay
    // valid. Each benchmark calls this before its timing loop, which keeps generating or opening
    // the history out of the measurements.
    static const LargestChat chat = [] {
        LargestChat c;
        c.database = bench::benchHistory(kHistoryMessages);
        c.chatId = largestChatId(c.database);
        for (auto& sender : repo::messagesBySender(c.chatId, repo::kChatMessageLimit,
                                                   MessagesSource::chatDb(c.database))) {
            for (auto& text : sender.texts) c.latestTexts.push_back(std::move(text));
        }
        // Cleaning happens once here, so the trait benchmarks time scoring alone.
        c.latestTexts = personality::cleanMessages(c.latestTexts);
        return c;
    }();
    return chat;
}

// The query of the pipeline through the C API, reading both columns.
double bareMessagesBySenderSeconds(const LargestChat& chat) {
    // The clock starts before the open and stops after the close, so connecting and preparing
    // count towards the bare figure too.
    const double start = cpuSeconds();
    sqlite3* db = nullptr;
    sqlite3_open_v2(chat.database.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                    nullptr);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, repo::kMessagesBySenderSql, -1, &statement, nullptr);
    // The same chat and row limit as the pipeline gets, otherwise the ratio between the two would
    // compare different amounts of work.
    sqlite3_bind_int64(statement, 1, chat.chatId);
    sqlite3_bind_int(statement, 2, repo::kChatMessageLimit);
    size_t bytes = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        bytes += static_cast<size_t>(sqlite3_column_bytes(statement, 0) +
                                     sqlite3_column_bytes(statement, 1));
        benchmark::DoNotOptimize(sqlite3_column_text(statement, 1));
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    benchmark::DoNotOptimize(bytes);
    return cpuSeconds() - start;
}

// What warmth hands the scorer: the first 250 texts of 4 characters or more.
double sentimentSeconds(const std::vector<std::string>& texts) {
    const auto& scorer = personality::defaultSentimentScorer();
    text::CharacterCounter counter;
    std::vector<const std::string*> scored;
    // The cap applies to positions looked at, not to texts kept: with a cap of 250 and 40 short
    // texts among the first 250, 210 are scored.
    for (size_t i = 0; i < std::min(texts.size(), personality::kWarmthMessageCap); ++i) {
        if (counter.count(texts[i]) >= 4)
            scored.push_back(&texts[i]);
    }
    // Started after the selection, so counting characters is left out and only the scorer calls
    // are timed.
    const double start = cpuSeconds();
    for (const std::string* text : scored)
        benchmark::DoNotOptimize(scorer.paragraphSentimentTag(*text));
    return cpuSeconds() - start;
}

template <typename F>
double bestOf(int runs, F&& f) {
    // Larger than any real measurement, so the first run replaces it. The minimum is kept because
    // interference can only add time to a run.
    double best = 1e300;
    for (int i = 0; i < runs; ++i) best = std::min(best, f());
    return best;
}

void BM_SixTraits3000(benchmark::State& state) {
    const auto& texts = largestChat().latestTexts;
    personality::defaultSentimentScorer();  // the lexicon load is a one-time cost
    double seconds = 0;
    for (auto _ : state) {
        // Timed by hand beside the library's own timer, so that the share below divides thread CPU
        // time by thread CPU time.
        const double start = cpuSeconds();
        benchmark::DoNotOptimize(personality::scoreTraits(texts));
        seconds += cpuSeconds() - start;
    }
    const double perRun = seconds / static_cast<double>(state.iterations());
    state.counters["messages"] = static_cast<double>(texts.size());
    // The best of 20 scorer runs over the mean run of all six traits: 2 ms against 10 ms gives
    // 0.2. It runs after the loop, outside the library's timing.
    state.counters["sentimentShareCpu"] =
        bestOf(20, [&] { return sentimentSeconds(texts); }) / perRun;
}
BENCHMARK(BM_SixTraits3000)->Unit(benchmark::kMillisecond);

void BM_SentimentOfWarmthInputs(benchmark::State& state) {
    const auto& texts = largestChat().latestTexts;
    personality::defaultSentimentScorer();
    // The reported time covers the whole call, including the selection by length that the returned
    // seconds leave out.
    for (auto _ : state) benchmark::DoNotOptimize(sentimentSeconds(texts));
}
BENCHMARK(BM_SentimentOfWarmthInputs)->Unit(benchmark::kMicrosecond);

void BM_EachTrait3000(benchmark::State& state) {
    const auto& texts = largestChat().latestTexts;
    using Score = double (*)(const std::vector<std::string>&);
    // Must keep the order of the names below, since one index picks from both: argument 3 runs
    // curiosityScore under the label "curiosity".
    static const Score scores[] = {
        [](const std::vector<std::string>& t) { return personality::warmthScore(t); },
        personality::expressivenessScore,
        personality::verbosityScore,
        personality::curiosityScore,
        personality::enthusiasmScore,
        personality::lexicalRichnessScore,
    };
    static const char* names[] = {"warmth",    "expressiveness", "verbosity",
                                  "curiosity", "enthusiasm",     "lexical"};
    const auto trait = static_cast<size_t>(state.range(0));
    state.SetLabel(names[trait]);
    for (auto _ : state) benchmark::DoNotOptimize(scores[trait](texts));
}
// Both ends are included, giving one run for each of the six table entries. A new trait needs a
// higher upper bound here as well.
BENCHMARK(BM_EachTrait3000)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

void BM_ProfilePipelineLargestChat(benchmark::State& state) {
    const auto& chat = largestChat();
    // The cache is shared by the whole process, so each benchmark that takes a snapshot sets the
    // address book itself and does not depend on which ones ran before.
    ContactNameCache::shared().setAddressBook(nullptr);
    // Returns just the message count as text, so the descriptor step costs next to nothing and the
    // rest of the pipeline dominates.
    const repo::DescriptorFunction stub = [](const std::vector<std::string>& messages) {
        return std::to_string(messages.size());
    };
    personality::defaultSentimentScorer();
    double seconds = 0;
    size_t profiles = 0;
    for (auto _ : state) {
        const double start = cpuSeconds();
        // The snapshot and the source are made anew in each iteration, and the returned profiles
        // are destroyed before the clock is read again, so all of that is timed.
        profiles = repo::personalityProfiles(chat.chatId, ContactNameCache::shared().snapshot(),
                                             repo::kChatMessageLimit,
                                             MessagesSource::chatDb(chat.database), stub)
                       .size();
        seconds += cpuSeconds() - start;
    }
    const double perRun = seconds / static_cast<double>(state.iterations());
    state.counters["profiles"] = static_cast<double>(profiles);
    // The pipeline's mean over the best of five bare runs: 30 ms against 10 ms gives 3.
    state.counters["xBareSqlCpu"] =
        perRun / bestOf(5, [&] { return bareMessagesBySenderSeconds(chat); });
}
BENCHMARK(BM_ProfilePipelineLargestChat)->Unit(benchmark::kMillisecond);

// Everything after the query: cleaning, scoring and sorting the members.
void BM_ProfileEntriesAfterQuery(benchmark::State& state) {
    const auto& chat = largestChat();
    ContactNameCache::shared().setAddressBook(nullptr);
    // Queried once outside the loop and const, so every iteration starts from the same input and
    // no SQL is timed.
    const auto bySender = repo::messagesBySender(chat.chatId, repo::kChatMessageLimit,
                                                 MessagesSource::chatDb(chat.database));
    for (auto _ : state)
        benchmark::DoNotOptimize(
            repo::personEntries(bySender, ContactNameCache::shared().snapshot()));
}
BENCHMARK(BM_ProfileEntriesAfterQuery)->Unit(benchmark::kMillisecond);

// Gives the absolute cost behind xBareSqlCpu, opening and closing the database included.
void BM_BareMessagesBySenderSql(benchmark::State& state) {
    const auto& chat = largestChat();
    for (auto _ : state) benchmark::DoNotOptimize(bareMessagesBySenderSeconds(chat));
}
BENCHMARK(BM_BareMessagesBySenderSql)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
