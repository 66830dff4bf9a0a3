/*
 * Checks how a phone number or email handle becomes a display name through a cache that reads its
 * address book in one walk. A test hands the cache a fake book, then asks for names; the first
 * lookup on a cold cache does the walk, and later lookups answer from what it stored. The fake can
 * deny access, fail or block inside the walk, and its walk counter shows whether a lookup read the
 * book again. The threaded tests hold one warm-up open while other calls invalidate the cache,
 * swap its source or wait for its names.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "contacts/contact_name_cache.h"
#include "demo/demo_data.h"
#include "support/fake_address_book.h"

namespace vibeloom {
namespace {

using contacts::AuthorizationStatus;
using testing::FakeAddressBook;
using testing::person;

// The book is returned as a shared pointer so that a test can keep it after handing it to the
// cache, then change its status or failWalk and read its walk count.
std::shared_ptr<FakeAddressBook> bookWith(std::vector<contacts::ContactRecord> people) {
    auto book = std::make_shared<FakeAddressBook>();
    book->contacts = std::move(people);
    return book;
}

TEST(ContactNameCache, ResolvesPhoneAndEmailHandlesByTheirKeys) {
    ContactNameCache cache;
    cache.setAddressBook(bookWith({
        person("Nina", "Park", {"+1 (555) 010-9999"}),
        person("Omar", "", {"555-010-8888"}),
        person("", "", {}, {"  Team@Example.COM "}, "Acme Corp"),
        person("Zoë", "Ångström", {"+44 20 7946 0000"}),
    }));
    const struct {
        const char* handle;
        const char* name;
    } cases[] = {
        {"+15550109999", "Nina Park"},
        {"5550109999", "Nina Park"},
        {"(555) 010-9999", "Nina Park"},
        {"+15550108888", "Omar"},
        {"5550108888", "Omar"},
        {"team@example.com", "Acme Corp"},
        {"TEAM@EXAMPLE.COM", "Acme Corp"},
        {"Stranger@Example.com", "Stranger@Example.com"},
        {"+442079460000", "Zoë Ångström"},
        {"   ", "Unknown"},
        {"", "Unknown"},
        {"Me", "Me"},
        {"me", "me"},
        {"Unknown", "Unknown"},
        {"  +15550109999\n", "Nina Park"},
        {"+19995550000", "+19995550000"},
    };
    for (const auto& c : cases) EXPECT_EQ(cache.displayName(c.handle), c.name) << c.handle;
}

// A contact with neither a name nor an organization adds nothing, so its handles stay as they are.
// The numbers of First and Second lead to the same key, and the contact visited last keeps it.
TEST(ContactNameCache, SkipsUnnamedContactsAndLetsTheLaterContactWin) {
    ContactNameCache cache;
    cache.setAddressBook(bookWith({
        person("", "", {"5550100001"}, {"ghost@example.com"}),
        person("First", "", {"5550100002"}),
        person("Second", "", {"+1 555 010 0002"}),
    }));
    EXPECT_EQ(cache.displayName("5550100001"), "5550100001");
    EXPECT_EQ(cache.displayName("ghost@example.com"), "ghost@example.com");
    EXPECT_EQ(cache.displayName("5550100002"), "Second");
}

// Denied access is no finished warm-up: the book is not walked and the cache stays cold. That is
// why granting access is enough for the next lookup to read the names, with no invalidate between.
TEST(ContactNameCache, UnauthorisedStaysColdAndChecksAgainNextTime) {
    auto book = bookWith({person("Nina", "Park", {"5550109999"})});
    book->status = AuthorizationStatus::Denied;
    ContactNameCache cache;
    cache.setAddressBook(book);
    EXPECT_EQ(cache.displayName("5550109999"), "5550109999");
    EXPECT_FALSE(cache.isWarm());
    EXPECT_EQ(book->walks.load(), 0);

    book->status = AuthorizationStatus::Authorized;
    EXPECT_EQ(cache.displayName("5550109999"), "Nina Park");
    EXPECT_TRUE(cache.isWarm());
}

// A failed walk does count as finished, unlike denied access. The second lookup therefore answers
// with the handle again and the walk count stays at 1, which keeps a broken source from being read
// on every lookup.
TEST(ContactNameCache, FailedWalkLeavesAWarmEmptyCacheUntilInvalidated) {
    auto book = bookWith({person("Nina", "Park", {"5550109999"})});
    book->failWalk = true;
    ContactNameCache cache;
    cache.setAddressBook(book);
    EXPECT_EQ(cache.displayName("5550109999"), "5550109999");
    EXPECT_TRUE(cache.isWarm());
    EXPECT_EQ(cache.displayName("5550109999"), "5550109999");
    EXPECT_EQ(book->walks.load(), 1);

    book->failWalk = false;
    // Clearing failWalk alone would not bring the names back, because a warm cache does not walk
    // again.
    cache.invalidate();
    EXPECT_EQ(cache.displayName("5550109999"), "Nina Park");
    EXPECT_EQ(book->walks.load(), 2);
}

// The book holds a contact under the same handle as a demo entry, so both could answer; the demo
// name has to come first.
TEST(ContactNameCache, DemoHandlesWinOverTheAddressBook) {
    const auto& [demoHandle, demoName] = demo::demoHandleMap().front();
    ContactNameCache cache;
    cache.setAddressBook(bookWith({person("Someone", "Else", {std::string(demoHandle)})}));
    EXPECT_EQ(cache.displayName(demoHandle), demoName);
}

// A warm-up that blocks inside the walk, so a test can act while it runs.
class GatedAddressBook : public FakeAddressBook {
  public:
    // Tests spin on this before acting, so that what they do next falls inside the walk and not
    // before it.
    std::atomic<bool> entered{false};
    // Stays true once set, so a second walk of the same book passes straight through instead of
    // blocking.
    std::atomic<bool> release{false};
    bool enumerateContacts(const contacts::ContactVisitor& visit,
                           std::string* error) const override {
        // The overridden method is const, so the flag is set through a cast. This is defined
        // behaviour as long as the book itself was not created const, which holds for the books
        // made here with make_shared.
        const_cast<GatedAddressBook*>(this)->entered = true;
        while (!release) std::this_thread::yield();
        return FakeAddressBook::enumerateContacts(visit, error);
    }
};

// The warm-up whose walk was invalidated starts over by itself before it returns. One call to
// warmIfNeeded therefore makes two walks here and leaves the cache warm.
TEST(ContactNameCache, OneWarmUpAtATimeAndInvalidateDuringItReadsAgain) {
    auto book = std::make_shared<GatedAddressBook>();
    book->contacts = {person("Nina", "Park", {"5550109999"})};
    ContactNameCache cache;
    cache.setAddressBook(book);

    std::thread warmer([&cache] { cache.warmIfNeeded(); });
    while (!book->entered) std::this_thread::yield();
    // The UI thread's names neither wait for the walk nor start a second one.
    EXPECT_EQ(cache.current().displayName("5550109999"), "5550109999");
    cache.invalidate();
    book->release = true;
    warmer.join();

    // Checked before displayName, which could itself warm a cold cache and hide a warm-up that
    // gave up.
    EXPECT_TRUE(cache.isWarm());
    EXPECT_EQ(cache.displayName("5550109999"), "Nina Park");
    EXPECT_EQ(book->walks.load(), 2);
}

// A warm-up that ends after the source changed or access was revoked must not
// store what it read: the names would belong to a source no longer in force.
TEST(ContactNameCache, AWarmUpOvertakenByAnInvalidationNeverStoresItsNames) {
    enum class Change { NewSource, Revoked };
    for (const Change change : {Change::NewSource, Change::Revoked}) {
        SCOPED_TRACE(change == Change::NewSource ? "new source" : "revoked");
        auto oldBook = std::make_shared<GatedAddressBook>();
        oldBook->contacts = {person("Old", "Name", {"5550109999"})};
        ContactNameCache cache;
        cache.setAddressBook(oldBook);

        std::thread warmer([&cache] { cache.warmIfNeeded(); });
        while (!oldBook->entered) std::this_thread::yield();
        if (change == Change::NewSource) {
            cache.setAddressBook(bookWith({person("New", "Name", {"5550109999"})}));
        } else {
            // The walk has already passed its access check, so only a fresh check after the walk
            // can notice this change.
            oldBook->status = AuthorizationStatus::Denied;
        }
        cache.invalidate();
        // Still one warm-up at a time: looking now neither waits nor reads.
        EXPECT_EQ(cache.current().displayName("5550109999"), "5550109999");
        oldBook->release = true;
        warmer.join();

        // The old book is walked just once in both cases: the repeated attempt goes to the new
        // book, or stops at the denied status before walking.
        EXPECT_EQ(oldBook->walks.load(), 1);
        if (change == Change::NewSource) {
            EXPECT_TRUE(cache.isWarm());
            EXPECT_EQ(cache.displayName("5550109999"), "New Name");
        } else {
            EXPECT_FALSE(cache.isWarm());
            EXPECT_EQ(cache.displayName("5550109999"), "5550109999");
        }
    }
}

// Lookups on worker threads (statistics, profiles, prompts) during another
// thread's warm-up wait for it instead of answering with handles.
TEST(ContactNameCache, WorkerLookupsDuringAWarmUpWaitForItsNames) {
    auto book = std::make_shared<GatedAddressBook>();
    book->contacts = {person("Nina", "Park", {"5550109999"}, {"nina@example.com"})};
    ContactNameCache cache;
    cache.setAddressBook(book);
    std::atomic<int> warmUpsEnded{0};
    // The counter tells how many warm-ups ended, not how many callers waited for one: three
    // threads ask for names below, yet it must reach 1.
    const uint64_t listener = cache.addWarmUpListener([&warmUpsEnded] { ++warmUpsEnded; });
    const uint64_t versionBefore = cache.namesVersion();

    std::thread warmer([&cache] { cache.warmIfNeeded(); });
    while (!book->entered) std::this_thread::yield();
    std::string byPhone, byEmail;
    // Each thread raises this before its lookup, so a value of 2 shows that both are running but
    // not yet that they are waiting inside the cache.
    std::atomic<int> started{0};
    std::thread phoneLookup([&] {
        ++started;
        byPhone = cache.displayName("+1 555 010 9999");
    });
    std::thread emailLookup([&] {
        ++started;
        // An explicit warm-up request must join the running one as well; a second walk would show
        // in the count below.
        cache.warmIfNeeded();
        byEmail = cache.displayName("NINA@example.com");
    });
    while (started < 2) std::this_thread::yield();
    // Gives a lookup that wrongly answers at once the chance to do so.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    book->release = true;
    // All three threads must end before byPhone and byEmail are read, since these are plain
    // strings written by the lookup threads.
    for (auto* t : {&warmer, &phoneLookup, &emailLookup}) t->join();

    EXPECT_EQ(byPhone, "Nina Park");
    EXPECT_EQ(byEmail, "Nina Park");
    EXPECT_EQ(book->walks.load(), 1);
    EXPECT_EQ(warmUpsEnded.load(), 1);
    EXPECT_NE(cache.namesVersion(), versionBefore);
    cache.removeWarmUpListener(listener);
    // A further warm-up after the listener was removed must leave the count at 1.
    cache.invalidate();
    cache.warmIfNeeded();
    EXPECT_EQ(warmUpsEnded.load(), 1);
}

// Why names are missing is kept, whether the walk reported it or threw.
TEST(ContactNameCache, KeepsWhyTheLastWarmUpFoundNoNames) {
    // Throws where the fake would return false with a message. The exception must not escape
    // displayName; its text becomes the stored error.
    class ThrowingAddressBook : public FakeAddressBook {
      public:
        bool enumerateContacts(const contacts::ContactVisitor&, std::string*) const override {
            throw std::runtime_error("contacts.vcf: Permission denied");
        }
    };
    auto failing = bookWith({person("Nina", "Park", {"5550109999"})});
    failing->failWalk = true;
    for (const auto& [book, expected] :
         std::vector<std::pair<std::shared_ptr<FakeAddressBook>, std::string>>{
             {failing, "walk failed"},
             {std::make_shared<ThrowingAddressBook>(), "contacts.vcf: Permission denied"}}) {
        SCOPED_TRACE(expected);
        ContactNameCache cache;
        cache.setAddressBook(book);
        EXPECT_EQ(cache.displayName("5550109999"), "5550109999");
        EXPECT_TRUE(cache.isWarm());
        EXPECT_EQ(cache.lastWarmUpError(), expected);
        // Invalidating drops the reason together with the cached state, so an old error is not
        // reported for a source that has yet to be read again.
        cache.invalidate();
        EXPECT_EQ(cache.lastWarmUpError(), "");
    }
    ContactNameCache fine;
    fine.setAddressBook(bookWith({person("Nina", "Park", {"5550109999"})}));
    fine.warmIfNeeded();
    EXPECT_EQ(fine.lastWarmUpError(), "");
}

// Each character is two emoji of 4 bytes and a 3-byte joiner between them, and 300 of them make
// 3300 bytes. Within 800 bytes at most 72 fit, which is 792 bytes. A cut inside one would leave a
// remainder when the size is divided by 11.
TEST(ContactNameCache, OverlongNamesAreCutAtACharacterBoundary) {
    std::string family;
    for (int i = 0; i < 300; ++i)
        family += "\U0001F469\u200D\U0001F4BB";  // one character, 11 bytes
    const std::string name = contactDisplayName(person("", family));
    EXPECT_LE(name.size(), 800u);
    EXPECT_EQ(name.size() % 11, 0u);
    EXPECT_EQ(name, family.substr(0, name.size()));
}

// Asking through current() leaves a cold cache cold: it returns the handle and the walk count
// stays 0. Names appear there only after some other call has warmed the cache.
TEST(ContactNameCache, TheCurrentNamesAnswerFromTheCacheWithoutReading) {
    auto book = bookWith({person("Nina", "Park", {"5550109999"})});
    ContactNameCache cache;
    cache.setAddressBook(book);

    EXPECT_EQ(cache.current().displayName("5550109999"), "5550109999");
    EXPECT_EQ(book->walks.load(), 0);
    std::thread([&cache] { cache.warmIfNeeded(); }).join();
    EXPECT_EQ(cache.current().displayName("5550109999"), "Nina Park");
    EXPECT_EQ(book->walks.load(), 1);
}

TEST(ContactNameCache, SharedInstanceIsCreatedOnceAcrossThreads) {
    std::vector<ContactNameCache*> seen(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i) {
        // Each thread writes its own slot of a vector that is already at full size, so the writes
        // need no lock.
        threads.emplace_back([&seen, i] { seen[i] = &ContactNameCache::shared(); });
    }
    for (auto& t : threads) t.join();
    for (auto* p : seen) EXPECT_EQ(p, seen.front());
}

}  // namespace
}  // namespace vibeloom

#include <fstream>

#include "support/chat_db_fixture.h"

namespace vibeloom {
namespace {

// The readable file comes first in the list, yet its contact must not show up. One broken source
// makes the whole walk fail, so no partial set of names is kept.
TEST(ContactNameCache, CorruptSourcesLeaveItWarmAndEmpty) {
    testing::TempDir dir;
    const auto garbage = dir.path() / "contacts.vcf";
    // The length is passed because the text starts with a zero byte, where a plain C string would
    // end. The temporary stream closes at the end of the statement, so the bytes are on disk
    // before the cache reads them.
    std::ofstream(garbage, std::ios::binary) << std::string("\x00\xFF\x13garbage, not a card", 22);
    const auto brokenDatabase = dir.path() / "AddressBook-v22.abcddb";
    // A valid 16-byte SQLite header followed by filler, so the file passes for a database by its
    // first bytes and fails only when its content is read.
    std::ofstream(brokenDatabase, std::ios::binary)
        << std::string("SQLite format 3\0", 16) << std::string(4000, '\x7F');
    const auto good = dir.path() / "good.vcf";
    std::ofstream(good)
        << "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Park;Nina;;;\r\nTEL:+1 555 010 9999\r\nEND:VCARD\r\n";

    for (const auto& broken : {garbage, brokenDatabase}) {
        ContactNameCache cache;
        cache.setAddressBook(std::make_shared<contacts::FileAddressBook>(
            std::vector<std::filesystem::path>{good, broken},
            [] { return AuthorizationStatus::Authorized; }));
        EXPECT_EQ(cache.displayName("+15550109999"), "+15550109999") << broken;
        EXPECT_TRUE(cache.isWarm()) << broken;
    }
}

}  // namespace
}  // namespace vibeloom
