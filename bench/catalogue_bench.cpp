// The chat list load against the same two statements run bare, the contact
// warm-up from a large vCard file, and name lookups on a warm cache.
#include <benchmark/benchmark.h>

#include <fstream>

#include "bench_history.h"
#include "contacts/address_book.h"
#include "contacts/contact_name_cache.h"
#include "store/chat_repository.h"
#include "support/vcard_fixture.h"

namespace {

using namespace vibeloom;
using vibeloom::bench::benchDirectory;

// Takes the message count from the benchmark's first argument and leaves the other options at
// their defaults, so BM_LoadChats and BM_BareCatalogueSql read the same file at equal arguments:
// 100,000 gives history-100000-0.db.
std::filesystem::path historyFor(const benchmark::State& state) {
    return bench::benchHistory(state.range(0));
}

void BM_LoadChats(benchmark::State& state) {
    // Resolved before the loop, because the first call for a size may have to generate the
    // history, which must not be timed.
    const auto path = historyFor(state);
    // The bare statements look up no names, so the process-wide cache is left without an address
    // book before the loop takes snapshots of it.
    ContactNameCache::shared().setAddressBook(nullptr);
    for (auto _ : state) {
        auto chats = ChatRepository::loadChats(200, ContactNameCache::shared().snapshot(),
                                               MessagesSource::chatDb(path));
        benchmark::DoNotOptimize(chats.data());
    }
}
BENCHMARK(BM_LoadChats)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// The catalogue's two statements through the C API, reading every column.
void BM_BareCatalogueSql(benchmark::State& state) {
    const auto path = historyFor(state);
    for (auto _ : state) {
        sqlite3* db = nullptr;
        // Opening, preparing and closing happen inside the loop, so they count towards the bare
        // time. SQLITE_OPEN_NOMUTEX is allowed because a single thread uses this connection.
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
        sqlite3_stmt* list = nullptr;
        sqlite3_prepare_v2(db, ChatRepository::kChatListSql, -1, &list, nullptr);
        // The same 200 that BM_LoadChats passes to loadChats; change both together or the two
        // times stop being comparable.
        sqlite3_bind_int(list, 1, 200);
        std::vector<int64_t> ids;
        size_t bytes = 0;
        while (sqlite3_step(list) == SQLITE_ROW) {
            ids.push_back(sqlite3_column_int64(list, 0));
            const unsigned char* identifier = sqlite3_column_text(list, 1);
            const unsigned char* name = sqlite3_column_text(list, 2);
            // Only a sink that uses every value read, not a true byte count. Either text may be
            // NULL, so the pointers are tested and never dereferenced.
            bytes += (identifier ? 1 : 0) + (name ? 1 : 0) + sqlite3_column_int(list, 3) +
                     sqlite3_column_int(list, 4);
        }
        sqlite3_finalize(list);
        sqlite3_stmt* participants = nullptr;
        // The statement's text depends on how many chats the first one returned, so the list must
        // be stepped to its end before this is prepared.
        sqlite3_prepare_v2(db, ChatRepository::participantsSql(ids.size()).c_str(), -1,
                           &participants, nullptr);
        // SQLite numbers parameters from 1, so ids[0] binds to parameter 1.
        for (size_t i = 0; i < ids.size(); ++i)
            sqlite3_bind_int64(participants, static_cast<int>(i + 1), ids[i]);
        while (sqlite3_step(participants) == SQLITE_ROW) {
            bytes += sqlite3_column_int64(participants, 0) + sqlite3_column_bytes(participants, 1);
        }
        sqlite3_finalize(participants);
        // Both statements are finalized by now; sqlite3_close refuses with SQLITE_BUSY while one
        // is still open.
        sqlite3_close(db);
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_BareCatalogueSql)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// The name holds only the contact count, so after a change to the generator or its second
// argument, an existing contacts-5000.vcf is still reused until deleted.
std::filesystem::path vcardFile(int contacts) {
    const auto path = benchDirectory() / ("contacts-" + std::to_string(contacts) + ".vcf");
    if (!std::filesystem::exists(path)) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << makeVCardText(contacts, 99);
    }
    return path;
}

void BM_WarmUpFromVCard(benchmark::State& state) {
    ContactNameCache cache;
    cache.setAddressBook(std::make_shared<contacts::FileAddressBook>(
        std::vector<std::filesystem::path>{vcardFile(static_cast<int>(state.range(0)))},
        [] { return contacts::AuthorizationStatus::Authorized; }));
    for (auto _ : state) {
        // Discards the previous iteration's names so that warming has work to do again; the cost
        // of invalidating is part of the time.
        cache.invalidate();
        cache.warmIfNeeded();
    }
}
BENCHMARK(BM_WarmUpFromVCard)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_DisplayNameWarm(benchmark::State& state) {
    ContactNameCache cache;
    cache.setAddressBook(std::make_shared<contacts::FileAddressBook>(
        std::vector<std::filesystem::path>{vcardFile(5000)},
        [] { return contacts::AuthorizationStatus::Authorized; }));
    // Warmed before the loop, so the first lookup doesn't carry the load of 5,000 contacts.
    cache.warmIfNeeded();
    const std::vector<std::string> handles = {"+15550109999",       "someone@example.com",
                                              "+442079460958",      "5550101234",
                                              "Friend@Example.org", "+15550000000"};
    size_t i = 0;
    for (auto _ : state) {
        // Cycles through the six handles: the seventh lookup, with i at 6, starts again at the
        // first.
        benchmark::DoNotOptimize(cache.displayName(handles[i++ % handles.size()]));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DisplayNameWarm)->Iterations(1'000'000);

// The same lookups in a snapshot, as a load makes them: no lock, no warm-up check.
void BM_DisplayNameSnapshot(benchmark::State& state) {
    ContactNameCache cache;
    cache.setAddressBook(std::make_shared<contacts::FileAddressBook>(
        std::vector<std::filesystem::path>{vcardFile(5000)},
        [] { return contacts::AuthorizationStatus::Authorized; }));
    // Taken once outside the loop and so not timed, whereas BM_LoadChats takes a snapshot in each
    // iteration.
    const DisplayNames names = cache.snapshot();
    // Keep these handles equal to those in BM_DisplayNameWarm, or the two lookup times no longer
    // compare.
    const std::vector<std::string> handles = {"+15550109999",       "someone@example.com",
                                              "+442079460958",      "5550101234",
                                              "Friend@Example.org", "+15550000000"};
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(names.displayName(handles[i++ % handles.size()]));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DisplayNameSnapshot)->Iterations(1'000'000);

}  // namespace

BENCHMARK_MAIN();
