// ChatDetailView: the two waves, their failures, stale and orphaned results,
// the contacts refresh, and the demo chat end to end.
#include <QQuickWindow>
#include <QtQml/QQmlExtensionPlugin>
#include <QtTest>
#include <atomic>
#include <thread>

#include "app_test_support.h"
#include "contacts/contact_name_cache.h"
#include "demo/demo_data.h"
#include "detail/chat_detail_view_model.h"
#include "errors/domain_error.h"
#include "fake_chat_stats.h"
#include "list/content_view_model.h"
#include "shell/app_engine.h"
#include "store/demo_chat_thread.h"
#include "storypack/story_pack_config.h"
#include "storypack/story_pack_readiness.h"
#include "support/fake_address_book.h"

// Drives ChatDetailViewModel, alone or inside ChatDetailView.qml, and checks both its properties
// and the texts on screen. Most tests put a FakeChatStats into a fresh AppContext, call
// loadDetail() and then let the event loop run through the QTRY_ macros, because results come back
// after the call has returned. anyLoading() tells when both waves have ended; the years, the
// profiles and the activity have to be waited for separately. The contact name cache and the
// default locale belong to the whole process, so what one test leaves in them can reach the next.
Q_IMPORT_QML_PLUGIN(VibeloomPlugin)

using namespace vibeloom;
using namespace vibeloom::app;
using apptest::AppTestEnvironment;
using apptest::FakeChatStats;

namespace {

// The title is given, so it doesn't depend on contact names. The names are those the shared cache
// holds at the moment of the call.
ChatValue someChat(int64_t id = 42) {
    return ChatValue(makeChatThread(id, "chat42", std::string("Book Club"), 100, 4, {"+15550101"},
                                    ContactNameCache::shared().current()));
}

// The one row always gives Ada the whole share (1.0), even for zero messages, so a test that needs
// an empty chat must return ChatSummary{} instead.
ChatSummary summaryOf(int64_t messages, int64_t reactions) {
    return {messages, reactions, {makeShareRow("Ada", messages, 1.0)}};
}

// A source whose every call answers at once with small fixed results.
FakeChatStats quickSource(int64_t messages = 10, int64_t reactions = 3) {
    FakeChatStats source;
    // Captured by copy: the lambda is called long after quickSource() has returned.
    source.summary = [=](int64_t, const FakeChatStats::Database&) {
        return summaryOf(messages, reactions);
    };
    // Only the laughed kind gets a row. The other five of the six kinds stay empty, and tests that
    // count "No data yet." rely on that.
    auto ratios = [](int64_t, const FakeChatStats::Database&) {
        RatiosByKind result;
        result[ReactionKind::laughed] = {makeRatioRow("Ada", 5, 40, "😂 given")};
        return result;
    };
    source.givenRatios = ratios;
    source.receivedRatios = ratios;
    source.advancedStats = [](int64_t, const FakeChatStats::Database&) {
        return std::vector<PremiumStat>{
            PremiumStat::make(PremiumStat::Kind::biggestGlazer, "Ada → Bo", 1)};
    };
    return source;
}

// Covers the four flags of the two waves and nothing else. loadDetail() raises them before it
// returns, so waiting for false right after it can't succeed too early; before the first load the
// answer means nothing.
bool anyLoading(const ChatDetailViewModel& detail) {
    return detail.loadingSummary() || detail.loadingGiven() || detail.loadingReceived() ||
           detail.loadingPremium();
}

// The view gets the context as a bare pointer, so the context and the engine must both outlive the
// returned item. Both properties are set as initial ones, so the view's bindings find them when it
// is created.
std::unique_ptr<QQuickItem> detailView(QQmlEngine& engine, AppContext* context,
                                       const ChatValue& chat) {
    configureEngine(engine);
    return apptest::createQmlItem(
        engine, "detail/ChatDetailView.qml",
        {{"appContext", QVariant::fromValue(context)}, {"chat", QVariant::fromValue(chat)}});
}

// Reads the view's QML property by its name. If that property is renamed or changes type, value()
// gives null here rather than a build error.
ChatDetailViewModel* modelOf(QQuickItem* view) {
    return view->property("viewModel").value<ChatDetailViewModel*>();
}

// An address book whose walk waits until the test lets it end.
class GatedAddressBook : public testing::FakeAddressBook {
  public:
    // Tells the test that a walk has begun. It is mutable because the const enumerateContacts()
    // sets it, and atomic because the walk and the test run on different threads.
    mutable std::atomic<bool> entered{false};
    // Stays true once set, so the first walk waits for the test and later ones pass straight
    // through.
    std::atomic<bool> release{false};
    // Spins on the calling thread until release is set, so the cache must be warmed from a thread
    // other than the test's own. The contacts are read only after the wait.
    bool enumerateContacts(const contacts::ContactVisitor& visit,
                           std::string* error) const override {
        // Set before the wait: a test that sees it knows the walk is under way and can't end until
        // release is set.
        entered = true;
        while (!release) std::this_thread::yield();
        return FakeAddressBook::enumerateContacts(visit, error);
    }
};

}  // namespace

// Qt Test runs each private slot as a test. Each test builds its own environment, context and
// source, so apart from the process-wide state they can run in any order.
class ChatDetailTest : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test calls init() before every test function. Without it, names warmed by one test would
    // show in the titles and rows of the next.
    void init() { ContactNameCache::shared().invalidate(); }

    // The database path leads to no file, yet the totals must appear without an error: the demo
    // chat's statistics don't come from the database.
    void demoChatShowsItsTotalsEverywhere() {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        AppTestEnvironment environment;
        auto context = environment.makeContext(environment.path("no-database.db"));
        QQmlEngine engine;
        auto view = detailView(engine, context.get(), ChatValue(store::demoChatThread()));
        ChatDetailViewModel* detail = modelOf(view.get());
        detail->loadDetail();
        // The profiles and the activity load on the low-priority pool and may
        // end after every statistic: their spinners turn until then, as they should.
        QTRY_VERIFY_WITH_TIMEOUT(!anyLoading(*detail) &&
                                     !detail->personality()->loadingPersonality() &&
                                     !detail->activity()->loading(),
                                 20000);
        QVERIFY(!detail->hasError());
        QCOMPARE(detail->totalMessagesText(), QString("847"));
        QCOMPARE(detail->totalReactionsText(), QString("734"));
        QCOMPARE(detail->premiumStats()->count(), 6);
        // Collected only after the wait above; texts taken earlier could still be those of a
        // running load.
        const QStringList texts = apptest::visibleTexts(view.get());
        QVERIFY(texts.contains("847"));
        QVERIFY(texts.contains("734"));
        QVERIFY(texts.contains("Chat ROWID: -1"));
        QVERIFY(texts.contains("World Leaders Summit 🌍"));
        QVERIFY(texts.contains("😂 Given per message"));
        QVERIFY(texts.contains("Main character (share of messages)"));
        QVERIFY(apptest::runningSpinners(view.get()).isEmpty());
        const QVariantList haha = detail->kindSections()->get(0).value("given").toList();
        QVERIFY(!haha.isEmpty());
    }

    // The picker offers the chat's years; a choice reloads both waves under
    // it, an empty period shows the empty states and makes no pack, and the
    // next visit starts at all time again.
    void periodPickerReloadsBothWavesUnderTheChosenPeriod() {
        AppTestEnvironment environment;
        auto context = environment.makeContext(environment.path("x.db"));
        // Noon UTC: 20,623 days of 86,400 seconds plus 43,200. A fixed clock lets the end of the
        // last twelve months be compared exactly further down.
        context->setClock([] { return 1781870400.0; });  // 2026-06-19
        std::vector<StatsPeriod> loads;
        FakeChatStats source = quickSource();
        // Called once for each load with its period, and the fake it returns answers all of that
        // load's calls. The size of loads is therefore the number of loads, not of queries.
        source.forOneLoad = [&loads](int64_t, const FakeChatStats::Database&,
                                     const StatsPeriod& period) {
            loads.push_back(period);
            FakeChatStats one = quickSource(period.year == 2024 ? 0 : 10);
            one.messageYears = [](int64_t, const FakeChatStats::Database&) {
                return std::vector<int>{2026, 2024};
            };
            if (period.year == 2024) {
                // quickSource(0) would still have a share row for Ada and a laughed ratio. The
                // summary and both ratios are replaced so that 2024 is empty throughout.
                one.summary = [](int64_t, const FakeChatStats::Database&) { return ChatSummary{}; };
                one.givenRatios = one.receivedRatios = [](int64_t, const FakeChatStats::Database&) {
                    return RatiosByKind{};
                };
            }
            return one;
        };
        context->setStatsSource(std::make_shared<FakeChatStats>(source));
        QQmlEngine engine;
        auto view = detailView(engine, context.get(), someChat());
        ChatDetailViewModel* detail = modelOf(view.get());
        detail->loadDetail();
        QTRY_VERIFY(!anyLoading(*detail));
        // Two fixed choices come first, then the years in the source's order, so index 2 is 2026
        // and index 3 is 2024. The years aren't part of anyLoading(), hence a wait of their own.
        QTRY_COMPARE(detail->periodChoices(),
                     (QStringList{"All time", "Last 12 months", "2026", "2024"}));
        QCOMPARE(detail->periodIndex(), 0);
        QVERIFY(apptest::visibleTexts(view.get()).contains("All time"));
        QCOMPARE(loads.size(), size_t(1));
        QVERIFY(loads[0].isAllTime());

        // Nothing runs the event loop before the next two checks: the choice itself must start the
        // reload and drop the old total of 10, so that no figure of the earlier period stands
        // under the new one.
        detail->setPeriodIndex(2);
        QVERIFY(detail->loadingSummary());
        QCOMPARE(detail->totalMessages(), qint64(0));
        QTRY_VERIFY(!anyLoading(*detail));
        QCOMPARE(loads.size(), size_t(2));
        QCOMPARE(loads[1].year, 2026);
        QCOMPARE(detail->totalMessages(), qint64(10));
        // The payload must carry the very period that was loaded; otherwise a pack could label
        // 2026 figures as all time.
        QCOMPARE(detail->sharePackPayload().payload().period, loads[1]);
        QVERIFY(apptest::visibleTexts(view.get()).contains("2026"));
        // The profiles ignore the period, and say so while one is chosen.
        const QString allMessages =
            "These profiles cover all of the chat's messages, not only the chosen period.";
        QVERIFY(apptest::visibleTexts(view.get()).contains(allMessages));

        detail->setPeriodIndex(3);
        QTRY_VERIFY(!anyLoading(*detail));
        QCOMPARE(loads.back().year, 2024);
        QCOMPARE(detail->totalMessagesText(), QString("0"));
        QVERIFY(apptest::visibleTexts(view.get()).contains("No data yet."));
        // Loaded but empty is not enough for a pack: the base statistics need data, not just a
        // finished load.
        QVERIFY(!storypack::hasBaseStats(detail->sharePackPayload().payload(), storypack::kinds));

        detail->setPeriodIndex(1);
        // Checked before the wait: the picker shows the new choice at once, while its load is
        // still running.
        QVERIFY(apptest::visibleTexts(view.get()).contains("Last 12 months"));
        QTRY_VERIFY(!anyLoading(*detail));
        QCOMPARE(loads.back().kind, StatsPeriod::Kind::lastTwelveMonths);
        // The period ends at the context's clock, not at the system time, so it equals the value
        // set at the top.
        QCOMPARE(loads.back().to.time_since_epoch().count(), 1781870400.0);
        QCOMPARE(detail->sharePackPayload().payload().period.label(),
                 std::string("Last 12 months"));

        detail->setPeriodIndex(1);  // the same choice again loads nothing
        // Four loads so far: all time, 2026, 2024 and the last twelve months.
        QCOMPARE(loads.size(), size_t(4));

        // A second view on the same context. The chosen period lives in the view model, not in the
        // context, so this one starts at index 0 although the first still stands at index 1.
        auto nextVisit = detailView(engine, context.get(), someChat());
        ChatDetailViewModel* again = modelOf(nextVisit.get());
        again->loadDetail();
        QTRY_VERIFY(!anyLoading(*again));
        QCOMPARE(again->periodIndex(), 0);
        QVERIFY(loads.back().isAllTime());
        QVERIFY(!apptest::visibleTexts(nextVisit.get()).contains(allMessages));
    }

    void totalsUseTheLocalesGrouping() {
        // The texts are compared with US grouping, so the locale is fixed here; with the machine's
        // own, 1234567 could come out as 1.234.567.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        AppTestEnvironment environment;
        auto context = environment.makeContext(environment.path("x.db"));
        context->setStatsSource(std::make_shared<FakeChatStats>(quickSource(1234567, 2000)));
        // No view is needed for the formatting. The context and the chat must be set before
        // loadDetail(), which reads the statistics of that chat through that context.
        ChatDetailViewModel detail;
        detail.setContext(context.get());
        detail.setChat(someChat());
        detail.loadDetail();
        // The totals belong to the first wave, so the second needn't end for these checks.
        QTRY_VERIFY(!detail.loadingSummary());
        QCOMPARE(detail.totalMessagesText(), QString("1,234,567"));
        QCOMPARE(detail.totalReactionsText(), QString("2,000"));
        QCOMPARE(detail.totalMessages(), qint64(1234567));
    }

    void firstWaveFailureLeavesNoSpinnerAnywhere() {
        AppTestEnvironment environment;
        auto context = environment.makeContext(environment.path("x.db"));
        // Atomic because the source is called on a pool thread while the test reads the count on
        // its own.
        std::atomic<int> secondWaveCalls{0};
        FakeChatStats source = quickSource();
        source.summary = [](int64_t, const FakeChatStats::Database&) -> ChatSummary {
            throw DomainError(ErrorCode::reactionStatsOpen, ErrorKind::notFound,
                              "unable to open database file");
        };
        // Stands for the whole second wave: a count above zero would mean that it started although
        // the first had failed.
        source.givenRatios = [&](int64_t, const FakeChatStats::Database&) {
            ++secondWaveCalls;
            return RatiosByKind{};
        };
        context->setStatsSource(std::make_shared<FakeChatStats>(source));
        QQmlEngine engine;
        auto view = detailView(engine, context.get(), someChat());
        ChatDetailViewModel* detail = modelOf(view.get());
        detail->loadDetail();
        // Read right after loadDetail(), before the event loop can deliver the failure, so these
        // checks see the loading state for certain.
        QVERIFY(!apptest::runningSpinners(view.get()).isEmpty());  // the first wave is running
        // Nothing known yet reads as a result: no zero totals, no empty rankings.
        const QStringList loading = apptest::visibleTexts(view.get());
        QCOMPARE(loading.count("No data yet."), 0);
        QVERIFY(!loading.contains("0"));
        // That makes 15. The twelve rankings are six kinds times given and received; they already
        // read as loading during the first wave, although their own queries haven't started.
        QCOMPARE(loading.count("Loading…"), 2 + 1 + 12);  // totals, share group, rankings
        QTRY_VERIFY(detail->hasError());
        QCOMPARE(detail->error(), QString("unable to open database file"));
        QVERIFY(!anyLoading(*detail));
        QVERIFY(apptest::runningSpinners(view.get()).isEmpty());
        const QStringList texts = apptest::visibleTexts(view.get());
        // A sentence first, SQLite's own words below it.
        QVERIFY(
            texts.contains("Error: The Messages database can’t be opened: it was moved, "
                           "deleted or may not be read. Choose it again, or another one."));
        QVERIFY(texts.contains("unable to open database file"));
        QVERIFY(texts.contains("Not enough data yet."));
        QCOMPARE(texts.count("No data yet."),
                 1 + 12);  // the share group and both lists of six kinds
        // The model's text is "0" after the failure as well, so only the loading state on screen
        // tells an unknown total from a real zero.
        QCOMPARE(detail->totalMessagesText(), QString("0"));
        QVERIFY(!apptest::findItem(view.get(), "retryDetail"));  // reading again fails alike
        // Gives a second wave started by mistake time to reach its counter; without the pause the
        // zero below could pass too early.
        QTest::qWait(50);
        QCOMPARE(secondWaveCalls.load(), 0);
    }

    // Another program holding the database: the failure offers Retry, which
    // loads the chat once it is free.
    void aBusyDatabaseOffersRetry() {
        AppTestEnvironment environment;
        auto context = environment.makeContext(environment.path("x.db"));
        std::atomic<int> summaries{0};
        FakeChatStats source = quickSource(1234, 20);
        source.summary = [&summaries](int64_t, const FakeChatStats::Database&) {
            // The increment yields the old value: the first call sees 0 and throws, the second
            // sees 1 and returns the totals. A third would succeed too, so the test doesn't depend
            // on the exact number of later loads.
            if (summaries++ == 0)
                throw DomainError(ErrorCode::reactionStatsOpen, ErrorKind::lockedOrBusy,
                                  "database is locked");
            return summaryOf(1234, 20);
        };
        context->setStatsSource(std::make_shared<FakeChatStats>(source));
        QQmlEngine engine;
        auto view = detailView(engine, context.get(), someChat());
        ChatDetailViewModel* detail = modelOf(view.get());
        detail->loadDetail();
        QTRY_VERIFY(detail->hasError());
        QQuickItem* retry = apptest::findItem(view.get(), "retryDetail");
        QVERIFY(retry);
        // Emits the button's signal directly, without a mouse event or a position on screen. The
        // handler runs within this call, so the loading flags are up again before the wait below.
        QMetaObject::invokeMethod(retry, "clicked");
        QTRY_VERIFY(!anyLoading(*detail));
        QVERIFY(!detail->hasError());
        QCOMPARE(detail->totalMessages(), qint64(1234));
        QVERIFY(!apptest::findItem(view.get(), "retryDetail"));
    }

    // The load's scans start ahead of the waves that use them: the screen
    // shows what the same calls give when each runs its scans itself, a
    // failure of the store included.
    void scansStartedAheadChangeNoResultNorError() {
        AppTestEnvironment environment;
        const QString folder = environment.path("messages");
        // A real SQLite file rather than a fake source: the scans started ahead belong to the real
        // store and wouldn't run otherwise.
        const QString history = apptest::writeChatDatabase(folder, apptest::groupChats(2));
        const QString notADatabase =
            apptest::writeTextFile(environment.path("notes.db"), "not a database");
        // The same comparison for a readable history and for a file that isn't a database, so both
        // results and errors are covered.
        for (const QString& path : {history, notADatabase}) {
            auto context = environment.makeContext(path);
            const auto database = context->database()->source();
            // Holds either the message total or the error's words, so one comparison serves both
            // outcomes.
            QString expected;
            try {
                // Asks the store directly for the summary alone, past the view model, with its own
                // LoadNames and the default period, which is all time. This is the reference for
                // what the screen shows.
                const ChatSummary alone =
                    context->statsSource()
                        .openLoad(1, std::make_shared<LoadNames>(), database, StatsPeriod())
                        ->summary();
                expected = QString::number(alone.totalMessages);
            } catch (const DomainError& error) {
                expected = QString::fromStdString(error.what());
            }
            QQmlEngine engine;
            auto view = detailView(engine, context.get(), someChat(1));
            ChatDetailViewModel* detail = modelOf(view.get());
            detail->loadDetail();
            QTRY_VERIFY(!anyLoading(*detail));
            QCOMPARE(
                detail->hasError() ? detail->error() : QString::number(detail->totalMessages()),
                expected);
            // Keeps the comparison honest: if the readable history failed the same way on both
            // sides, the strings would still match. Its total must be 11; only the other file may
            // give an error text.
            QVERIFY(expected == "11" || path == notADatabase);
            QCOMPARE(detail->hasError(), path == notADatabase);
        }
    }

    // A failed part of the second wave (or of the years) says so where its
    // results would be, never as an empty state, and failed verdicts do not
    // count as loaded for the story pack.
    void secondWaveFailuresShowTheirErrorInTheirSection() {
        AppTestEnvironment environment;
        auto context = environment.makeContext(environment.path("x.db"));
        FakeChatStats source = quickSource();
        // Three separate failures: the given ratios here, then the verdicts and the years. The
        // summary and the received ratios still answer, which shows that one failure doesn't
        // spread to the others.
        source.givenRatios = [](int64_t, const FakeChatStats::Database&) -> RatiosByKind {
            throw DomainError(ErrorCode::reactionsGivenPrepare, ErrorKind::other,
                              "no such table: message");
        };
        source.advancedStats = [](int64_t,
                                  const FakeChatStats::Database&) -> std::vector<PremiumStat> {
            throw DomainError(ErrorCode::advancedStatsOpen, ErrorKind::diskError, "disk I/O error");
        };
        source.messageYears = [](int64_t, const FakeChatStats::Database&) -> std::vector<int> {
            throw DomainError(ErrorCode::messageYearsPrepare, ErrorKind::damaged,
                              "database disk image is malformed");
        };
        context->setStatsSource(std::make_shared<FakeChatStats>(source));
        QQmlEngine engine;
        auto view = detailView(engine, context.get(), someChat());
        ChatDetailViewModel* detail = modelOf(view.get());
        detail->loadDetail();
        QTRY_VERIFY(!anyLoading(*detail));
        // The years load outside the two waves, so anyLoading() may be false before their failure
        // has arrived.
        QTRY_VERIFY(!detail->yearsError().isEmpty());
        QVERIFY(!detail->hasError());  // the first wave stands
        QCOMPARE(detail->totalMessages(), qint64(10));
        QCOMPARE(detail->givenError(), QString("no such table: message"));
        QCOMPARE(detail->receivedError(), QString());
        QCOMPARE(detail->advancedError(), QString("disk I/O error"));
        // An empty list of verdicts after a failure looks like a chat that has none. This flag
        // keeps the two apart for the pack.
        QVERIFY(!detail->sharePackPayload().payload().advancedStatsLoaded);

        const QStringList texts = apptest::visibleTexts(view.get());
        QVERIFY(
            texts.contains("Error: The Messages database couldn’t be read from the disk. "
                           "Check that its drive is still there, then try again."));
        QVERIFY(texts.contains("disk I/O error"));
        // The empty state of the verdicts must give way to their error; showing both would claim a
        // result that nobody has.
        QVERIFY(!texts.contains("Not enough data yet."));
        // The given ratios come from one call for all six kinds, so its failure appears in each of
        // the six lists.
        QCOMPARE(texts.count("Error: no such table: message"), 6);  // every Given list
        // Six received lists less the laughed one, which quickSource() fills. The share group adds
        // none, as it has Ada's row.
        QCOMPARE(texts.count("No data yet."), 5);                   // Received lists without laughs
        QVERIFY(texts.contains("Couldn’t read the chat’s years: database disk image is malformed"));
        // Without years the picker still offers its two fixed choices.
        QCOMPARE(detail->periodChoices(), (QStringList{"All time", "Last 12 months"}));

        // The next load clears what it does not fail again, and reads the years again.
        FakeChatStats fixed = quickSource();
        fixed.messageYears = [](int64_t, const FakeChatStats::Database&) {
            return std::vector<int>{2024};
        };
        // Replaced in the context only; the running view takes up the new source with its next
        // load.
        context->setStatsSource(std::make_shared<FakeChatStats>(fixed));
        detail->loadDetail();
        QTRY_VERIFY(!anyLoading(*detail));
        QTRY_COMPARE(detail->periodChoices(), (QStringList{"All time", "Last 12 months", "2024"}));
        QCOMPARE(detail->givenError(), QString());
        QCOMPARE(detail->advancedError(), QString());
        QCOMPARE(detail->yearsError(), QString());
        QVERIFY(detail->sharePackPayload().payload().advancedStatsLoaded);
        QVERIFY(!apptest::findItem(view.get(), "advancedError"));
        QVERIFY(!apptest::findItem(view.get(), "yearsError"));
    }

    void closedScreenIsNotWrittenTo() {
        AppTestEnvironment environment;
        // Declared before the context and so destroyed after it: a worker that is still in wait()
        // while the context goes away finds the latch alive. The same holds for the counter below.
        apptest::Latch latch;
        std::atomic<int> finished{0};
        auto context = environment.makeContext(environment.path("x.db"));
        auto releaseOnExit = qScopeGuard([&latch] { latch.release(); });  // before the pools wait
        FakeChatStats source = quickSource();
        // Blocks its pool thread until the latch opens, which keeps the first wave running for as
        // long as the test needs.
        source.summary = [&](int64_t, const FakeChatStats::Database&) {
            latch.wait();
            ++finished;
            return summaryOf(5, 5);
        };
        context->setStatsSource(std::make_shared<FakeChatStats>(source));
        QQmlEngine engine;
        {
            auto view = detailView(engine, context.get(), someChat());
            modelOf(view.get())->loadDetail();
        }  // the screen goes away while its first wave runs
        latch.release();
        // The query itself isn't cancelled by closing the view: it runs to its end, and only its
        // result has nowhere to go.
        QTRY_COMPARE(finished.load(), 1);
        QTest::qWait(50);  // the hand-back, had it not been dropped, would have run by now
        // Blocks until the pool is idle but delivers no events. Anything its tasks posted to this
        // thread runs only in the processEvents() that follows, and would crash or fail here if it
        // still used the closed screen.
        context->pools().userInitiated().waitForDone();
        QCoreApplication::processEvents();
    }

    void resultsOfAnEarlierVisitNeverShow() {
        AppTestEnvironment environment;
        apptest::Latch firstVisit;
        std::atomic<int> finished{0};
        auto context = environment.makeContext(environment.path("x.db"));
        auto releaseOnExit = qScopeGuard([&firstVisit] { firstVisit.release(); });
        // Marks every result with its visit: totals of 111 or 222 messages and a subtitle "visit
        // 1" or "visit 2". The visit and the slow flag are copied because the lambdas outlive this
        // call; the latch and the counter are shared by both visits.
        auto sourceFor = [&](int visit, bool slow) {
            FakeChatStats source = quickSource();
            source.summary = [&finished, &firstVisit, visit, slow](int64_t,
                                                                   const FakeChatStats::Database&) {
                if (slow)
                    firstVisit.wait();
                ++finished;
                return summaryOf(visit * 111, visit);
            };
            source.advancedStats = [visit](int64_t, const FakeChatStats::Database&) {
                return std::vector<PremiumStat>{PremiumStat::make(
                    PremiumStat::Kind::silentWatcher, "visit " + std::to_string(visit), 0)};
            };
            return source;
        };
        ChatDetailViewModel detail;
        detail.setContext(context.get());
        detail.setChat(someChat());
        context->setStatsSource(std::make_shared<FakeChatStats>(sourceFor(1, true)));
        detail.loadDetail();
        // The first load keeps the source it was opened with, so only that one waits at the latch.
        context->setStatsSource(std::make_shared<FakeChatStats>(sourceFor(2, false)));
        detail.loadDetail();  // shown again before the first load ended
        QTRY_VERIFY(!anyLoading(detail));
        // Two times 111. The second load has to finish while the first still blocks a thread, so
        // it needs another thread to run on.
        QCOMPARE(detail.totalMessages(), qint64(222));
        firstVisit.release();
        // Both summaries have now returned, the old one last: the order in which a late result
        // could overwrite a newer one.
        QTRY_COMPARE(finished.load(), 2);
        // Time for the old result to reach this thread; if it weren't dropped, the total would
        // turn to 111 and the second wave could start again.
        QTest::qWait(100);
        QCOMPARE(detail.totalMessages(), qint64(222));
        QVERIFY(!anyLoading(detail));
        QCOMPARE(detail.premiumStats()->count(), 1);
        QCOMPARE(detail.premiumStats()->get(0).value("subtitle").toString(), QString("visit 2"));
    }

    // A warm-up running while the screen loads: the statistics wait for its
    // names, the title (drawn on the UI thread) shows handles until it ends;
    // names that change later reload what was drawn with the old ones.
    void namesOfARunningWarmUpReachEveryPartOfTheScreen() {
        AppTestEnvironment environment;
        auto context = environment.makeContext(environment.path("x.db"));
        auto book = std::make_shared<GatedAddressBook>();
        book->contacts = {testing::person("Ada", "Lovelace", {"+15550101"})};
        // From here on the shared cache reads this book. It has to come before the chat is built,
        // as that takes the cache's current names.
        testing::SharedCacheScope scope(book);
        std::atomic<int> summaries{0};
        FakeChatStats source = quickSource();
        source.summary = [&summaries](int64_t, const FakeChatStats::Database&) {
            ++summaries;
            // Looks the name up when the query runs. If the load didn't wait for the warm-up, the
            // row would hold the bare number.
            return ChatSummary{
                10,
                3,
                {makeShareRow(ContactNameCache::shared().displayName("+15550101"), 10, 1.0)}};
        };
        context->setStatsSource(std::make_shared<FakeChatStats>(source));
        // Without a title of its own the chat is named after its members, so its title shows
        // whether the names have arrived. Only the first of the three numbers is in the book.
        const ChatValue chat(makeChatThread(42, "chat42", std::nullopt, 100, 3,
                                            {"+15550101", "+15550202", "+15550303"},
                                            ContactNameCache::shared().current()));
        QQmlEngine engine;
        auto view = detailView(engine, context.get(), chat);
        ChatDetailViewModel* detail = modelOf(view.get());
        QQuickItem* title = apptest::findItem(view.get(), "chatTitle");

        // On its own thread, because the gated walk would otherwise spin here and never reach the
        // line that releases it.
        std::thread warmer([] { ContactNameCache::shared().warmIfNeeded(); });
        // Also runs when a check fails and leaves the test early. release must be set before
        // join(), which would otherwise wait forever, and a std::thread destroyed without a join
        // ends the whole program.
        auto joinOnExit = qScopeGuard([&] {
            book->release = true;
            warmer.join();
        });
        while (!book->entered) std::this_thread::yield();
        detail->loadDetail();
        // The walk is still held, so the title can only show the number: the UI thread must not
        // wait for names.
        QVERIFY(title->property("text").toString().contains("+15550101"));
        book->release = true;
        QTRY_VERIFY(!anyLoading(*detail));
        QCOMPARE(detail->messageShare()->get(0).value("name").toString(), QString("Ada Lovelace"));
        QTRY_VERIFY(title->property("text").toString().contains("Ada Lovelace"));
        // The right name after a single summary shows that the load waited for the warm-up, rather
        // than running once with numbers and again with names.
        QCOMPARE(summaries.load(), 1);

        // The address book changes while the screen shows (a new source).
        book->contacts = {testing::person("Ada", "King", {"+15550101"})};
        // Makes the cache forget the names it has; without this the warm-up below would have
        // nothing to do.
        ContactNameCache::shared().invalidate();
        // Joined at once, so the new names are in the cache before the test goes on. The walk
        // doesn't stop, as release is still true.
        std::thread([] { ContactNameCache::shared().warmIfNeeded(); }).join();
        // Nobody calls loadDetail() here: the change of names alone must start the second load.
        QTRY_COMPARE(summaries.load(), 2);
        QTRY_VERIFY(!anyLoading(*detail));
        QCOMPARE(detail->messageShare()->get(0).value("name").toString(), QString("Ada King"));
        QVERIFY(title->property("text").toString().contains("Ada King"));
        // "Ada King" has exactly eight characters; the other members follow it in the title.
        QCOMPARE(QString::fromStdString(detail->sharePackPayload().payload().chatTitle).left(8),
                 QString("Ada King"));
    }

    void deniedContactsRefreshClearsTheSnooze() {
        AppTestEnvironment environment;
        auto context = environment.makeContext(environment.path("x.db"));
        context->setStatsSource(std::make_shared<FakeChatStats>(quickSource()));
        context->contacts()->answerPrompt(false);  // denied
        ChatDetailViewModel detail;
        detail.setContext(context.get());
        detail.setChat(someChat());
        QVERIFY(detail.contactsBanner()->shouldShowContactsNudge());
        QCOMPARE(detail.contactsBanner()->contactsButtonTooltip(), QString("Enable Contacts"));
        QVERIFY(detail.contactsBanner()->contactsButtonEnabled());

        detail.contactsBanner()->snoozeContactsNudge();
        QVERIFY(!detail.contactsBanner()->shouldShowContactsNudge());
        // Emits the context's signal by hand, as if the user had come back to the application. The
        // refresh runs within this call, so its effect can be checked straight away.
        emit context->applicationActivated();  // refresh with denied contacts
        // With access denied the refresh sets the time back to 0, which ends the snooze and brings
        // the nudge back.
        QCOMPARE(context->preferences()->contactsNudgeDismissedUntilEpoch(), 0.0);
        QVERIFY(detail.contactsBanner()->shouldShowContactsNudge());

        detail.contactsBanner()->snoozeContactsNudge();
        // A second view model on the same context. It sees the snooze because the time is kept in
        // the context's preferences, not in either model.
        ContentViewModel list;  // the snooze is shared with the chat list
        list.setContext(context.get());
        QVERIFY(!list.contactsBanner()->shouldShowContactsNudge());
        detail.loadDetail();  // every load refreshes too
        QVERIFY(detail.contactsBanner()->shouldShowContactsNudge());
        QVERIFY(list.contactsBanner()->shouldShowContactsNudge());
        // Lets the load end before the local view models and the context are destroyed.
        QTRY_VERIFY(!anyLoading(detail));
    }

    void authorizedRefreshKeepsTheSnoozeAndHidesTheNudge() {
        AppTestEnvironment environment;
        auto context = environment.makeContext(environment.path("x.db"));
        context->contacts()->answerPrompt(true);
        ChatDetailViewModel detail;
        detail.setContext(context.get());
        // 123 seconds after the start of 1970 is long past, so this snooze hides nothing: the
        // nudge is hidden below because access was granted. The odd value also shows whether the
        // refresh left it alone.
        context->preferences()->setContactsNudgeDismissedUntilEpoch(123);
        detail.refreshContactsStatus();
        QCOMPARE(context->preferences()->contactsNudgeDismissedUntilEpoch(), 123.0);
        QVERIFY(!detail.contactsBanner()->shouldShowContactsNudge());
        QCOMPARE(detail.contactsBanner()->contactsButtonTooltip(), QString("Contacts enabled"));
        QVERIFY(!detail.contactsBanner()->contactsButtonEnabled());
    }

    void demoRowOpensItsDetailInTheWindow() {
        AppTestEnvironment environment;
        // A real database without a single chat, so the list starts in its empty state and the
        // only row that can appear later is the demo's.
        auto context =
            environment.makeContext(apptest::writeChatDatabase(environment.path(""), {}));
        QQmlEngine engine;
        configureEngine(engine);
        QQmlComponent component(&engine, QUrl("qrc:/Vibeloom/qml/shell/VibeloomApp.qml"));
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        // The context is passed as an initial property, so the window's bindings have it from the
        // start. The returned object has no parent, so the test owns it and frees the whole
        // window.
        std::unique_ptr<QObject> window(component.createWithInitialProperties(
            {{"appContext", QVariant::fromValue(context.get())}}));
        QVERIFY2(window, qPrintable(component.errorString()));
        // Items live below the window's content item, and the search helpers need an item to start
        // from.
        auto* root = qobject_cast<QQuickWindow*>(window.get())->contentItem();
        QTRY_VERIFY(apptest::findItem(root, "emptyState"));
        auto* demoButton = apptest::findItem(root, "loadDemoForAdButton");
        QVERIFY(demoButton);
        QMetaObject::invokeMethod(demoButton, "clicked");
        QTRY_VERIFY(apptest::visibleTexts(root).contains("World Leaders Summit 🌍"));
        QTRY_VERIFY(!apptest::findItem(root, "emptyState"));

        QTRY_VERIFY(apptest::findItem(root, "chatRow"));
        // The row is looked up again instead of being kept from the wait, since the list may
        // replace its rows while events run.
        QMetaObject::invokeMethod(apptest::findItem(root, "chatRow"), "clicked");
        QTRY_VERIFY(apptest::findItem(root, "chatDetail"));
        // 734 is the demo's reaction total, so its presence shows that the detail has loaded and
        // not merely opened. The longer timeout is for the demo's full set of statistics.
        QTRY_VERIFY_WITH_TIMEOUT(apptest::visibleTexts(root).contains("734"), 20000);
        QVERIFY(apptest::visibleTexts(root).contains("847"));
        QVERIFY(apptest::visibleTexts(root).contains("Chat ROWID: -1"));
    }
};

// Creates the application object the QML views need and runs the slots. The class is declared in a
// .cpp file, so the moc output has to be included below it.
QTEST_MAIN(ChatDetailTest)
#include "chat_detail_test.moc"
