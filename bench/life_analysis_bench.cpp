// The life analysis's data gathering (everything before the request) on
// generated 100,000- and 1,000,000-message histories (and 5 and 10 million
// with VIBELOOM_BENCH_LARGE=1), against its two large
// statements (the sent messages and the conversation snippets) and against
// all four of its statements, stepped bare through the C API; and the
// resident memory the gathering peaks at, with the snippets it keeps. For the cleanest memory
// figure run the memory benchmark alone (--benchmark_filter=Memory).
//
// Three of four handles get a contact name, so names, contact summaries,
// rosters and the contact bonus all do real work.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>

#include <cstdlib>
#include <string>

#include "bench_history.h"
#include "bench_measure.h"
#include "contacts/contact_name_cache.h"
#include "life_analysis/contact_summaries.h"
#include "life_analysis/conversation_snippets.h"
#include "life_analysis/group_chat_rosters.h"
#include "life_analysis/life_analysis.h"
#include "life_analysis/sent_messages.h"
#include "store/attributed_body.h"
#include "store/message_row_filter.h"
#include "store/messages_store.h"
#include "support/fake_address_book.h"

namespace {

using namespace vibeloom;
namespace repo = vibeloom::life_analysis;

// The generated histories; the larger ones take minutes to generate and
// gigabytes to keep: VIBELOOM_BENCH_LARGE=1 adds them.
void historySizes(benchmark::internal::Benchmark* benchmark) {
    benchmark->Arg(100'000)->Arg(1'000'000);
    if (const char* large = std::getenv("VIBELOOM_BENCH_LARGE"); large && *large == '1')
        benchmark->Arg(5'000'000)->Arg(10'000'000);
}

std::filesystem::path historyFor(const benchmark::State& state) {
    return bench::benchHistory(state.range(0));
}

std::vector<std::string> handlesOf(const std::filesystem::path& database) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT id FROM handle WHERE id IS NOT NULL", -1, &statement, nullptr);
    std::vector<std::string> handles;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        handles.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return handles;
}

// An address book naming three of every four handles of the history; one
// name in five is a single word.
void useAddressBookFor(const std::filesystem::path& database) {
    static const char* given[] = {"Nina", "Omar", "Priya", "Sam", "Lena",
                                  "Kofi", "Mei",  "Jonas", "Ava", "Luis"};
    static const char* family[] = {"Park", "Haddad", "Rao",  "Ortiz",
                                   "Berg", "Mensah", "Chen", "Weber"};
    auto book = std::make_shared<testing::FakeAddressBook>();
    const auto handles = handlesOf(database);
    for (size_t i = 0; i < handles.size(); ++i) {
        if (i % 4 == 3)
            continue;
        const bool email = handles[i].find('@') != std::string::npos;
        book->contacts.push_back(
            testing::person(given[i % 10], i % 5 == 0 ? "" : family[(i / 10) % 8],
                            email ? std::vector<std::string>{} : std::vector{handles[i]},
                            email ? std::vector{handles[i]} : std::vector<std::string>{}));
    }
    ContactNameCache::shared().setAddressBook(book);
    ContactNameCache::shared().invalidate();
}

void BM_LifeAnalysisGathering(benchmark::State& state) {
    const auto path = historyFor(state);
    useAddressBookFor(path);
    size_t periods = 0;
    for (auto _ : state) {
        auto inputs = repo::gatherLifeAnalysisInputs(ContactNameCache::shared().snapshot(),
                                                     MessagesSource::chatDb(path));
        periods = inputs ? inputs->periods.size() : 0;
        benchmark::DoNotOptimize(inputs);
    }
    state.counters["periods"] = static_cast<double>(periods);
}
BENCHMARK(BM_LifeAnalysisGathering)->Apply(historySizes)->Unit(benchmark::kMillisecond);

// The same gathering where a share (percent, second argument) of the texts
// lives only in attributedBody, against the same history written text-only.
void BM_LifeAnalysisGatheringBodyShare(benchmark::State& state) {
    const auto path =
        bench::benchHistory(state.range(0), static_cast<double>(state.range(1)) / 100.0);
    useAddressBookFor(path);
    for (auto _ : state) {
        auto inputs = repo::gatherLifeAnalysisInputs(ContactNameCache::shared().snapshot(),
                                                     MessagesSource::chatDb(path));
        benchmark::DoNotOptimize(inputs);
    }
}
BENCHMARK(BM_LifeAnalysisGatheringBodyShare)
    ->Args({100'000, 0})
    ->Args({100'000, 60})
    ->Args({1'000'000, 0})
    ->Args({1'000'000, 60})
    ->Unit(benchmark::kMillisecond);

// Steps a statement to the end through the C API, reading every column. The
// statement reads message text as the gathering does: through the effective
// text function when the history has attributedBody, and message rows with
// the history's row conditions.
size_t stepBare(const Connection& connection, const char* sql) {
    std::string effective = readingEffectiveText(connection, sql);
    if (effective.find("m.associated_message_guid") != std::string::npos)
        effective = MessageRowFilter(connection).statement(effective);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(connection.get(), effective.c_str(), -1, &statement, nullptr);
    size_t touched = 0;
    const int columns = sqlite3_column_count(statement);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            if (sqlite3_column_type(statement, c) == SQLITE_TEXT) {
                touched += sqlite3_column_text(statement, c) != nullptr
                               ? sqlite3_column_bytes(statement, c)
                               : 0;
            } else {
                touched += static_cast<size_t>(sqlite3_column_int64(statement, c));
            }
        }
    }
    sqlite3_finalize(statement);
    return touched;
}

void runBare(benchmark::State& state, std::initializer_list<const char*> statements) {
    const auto path = historyFor(state);
    for (auto _ : state) {
        const Connection connection = openMessagesStore(ErrorCode::personalityOpen, "Unknown error",
                                                        MessagesSource::chatDb(path));
        size_t touched = 0;
        for (const char* sql : statements) touched += stepBare(connection, sql);
        benchmark::DoNotOptimize(touched);
    }
}

// The sent-messages and snippet statements stepped to the end, every column read.
void BM_BareLifeAnalysisSql(benchmark::State& state) {
    runBare(state, {repo::kSentMessagesSql, repo::kConversationSnippetsSql});
}
BENCHMARK(BM_BareLifeAnalysisSql)->Apply(historySizes)->Unit(benchmark::kMillisecond);

// All four statements of the gathering: the floor under its time, since the
// contact summary statement scans every text message too.
void BM_BareLifeAnalysisAllSql(benchmark::State& state) {
    runBare(state, {repo::kSentMessagesSql, repo::kConversationSnippetsSql,
                    repo::kGroupChatRostersSql, repo::kContactSummariesSql});
}
BENCHMARK(BM_BareLifeAnalysisAllSql)->Apply(historySizes)->Unit(benchmark::kMillisecond);

// The one statement the gathering now steps through the history: read in
// the messages' order, it gives the sent messages, the contact rows and the
// snippets.
void BM_BareLifeAnalysisOneReadSql(benchmark::State& state) {
    runBare(state, {repo::kConversationSnippetsInMessageOrderSql});
}
BENCHMARK(BM_BareLifeAnalysisOneReadSql)->Apply(historySizes)->Unit(benchmark::kMillisecond);

std::vector<std::string> contactNamesOf(const repo::LifeAnalysisInputs& inputs) {
    std::vector<std::string> names;
    for (const auto& contact : inputs.contacts) names.push_back(contact.name);
    return names;
}

// One run each, in this process: what the gathering adds at its peak over
// the resident size before it, and how big its two largest holdings are.
void BM_LifeAnalysisGatheringMemory(benchmark::State& state) {
    const auto path = historyFor(state);
    useAddressBookFor(path);
    for (auto _ : state) {
        malloc_trim(0);  // earlier benchmarks' freed heap would otherwise hide growth
        const double before = bench::residentMegabytes("VmRSS:");
        bench::resetPeakResident();
        auto inputs = repo::gatherLifeAnalysisInputs(ContactNameCache::shared().snapshot(),
                                                     MessagesSource::chatDb(path));
        state.counters["peak_growth_MB"] = bench::residentMegabytes("VmHWM:") - before;
        benchmark::DoNotOptimize(inputs);

        state.PauseTiming();
        const auto sent = repo::yourSentMessages(MessagesSource::chatDb(path));
        double sentBytes = 0;
        for (const auto& m : sent) sentBytes += static_cast<double>(sizeof m + m.text.capacity());
        // All snippets, the lines once and each snippet a view of its run of
        // them; and the few the gathering keeps, those a period may sample.
        const auto megabytes = [](const ConversationSnippetStore& store) {
            return static_cast<double>(store.lines.capacity() +
                                       store.snippets.size() * sizeof(StoredSnippet)) /
                   (1024 * 1024);
        };
        const auto all = repo::conversationSnippetStore(ContactNameCache::shared().snapshot(),
                                                        MessagesSource::chatDb(path));
        const auto kept = repo::sampleableSnippetStore(MessagesSource::chatDb(path),
                                                       ContactNameCache::shared().snapshot(),
                                                       contactNamesOf(*inputs));
        state.counters["sent_messages"] = static_cast<double>(sent.size());
        state.counters["sent_MB"] = sentBytes / (1024 * 1024);
        state.counters["snippets"] = static_cast<double>(all.snippets.size());
        state.counters["snippets_MB"] = megabytes(all);
        state.counters["kept_snippets"] = static_cast<double>(kept.snippets.size());
        state.counters["kept_MB"] = megabytes(kept);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LifeAnalysisGatheringMemory)
    ->Apply(historySizes)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
