// The Your Year screen: loading then the year, a failure and another try,
// a period or history change that makes a running read stale, the demo
// world's year through the chat list's toolbar, and its pages in the share
// sheet.
#include <QQuickWindow>
#include <QtQml/QQmlExtensionPlugin>
#include <QtTest>
#include <atomic>
#include <mutex>

#include "app_test_support.h"
#include "errors/domain_error.h"
#include "share/share_sheet_model.h"
#include "shell/app_engine.h"
#include "stats/period_calendar.h"
#include "storypack/year_page_plan.h"
#include "year/demo_year.h"
#include "year/year_view_model.h"

// Puts an injected year function into the view model behind the real QML screen, so a test decides
// what a read returns, when it ends and whether it throws. Screen builds the context, engine and
// view and swaps the function in, and the test then calls load(). Reads run on the context's
// userInitiated pool and their results reach the screen later, so checks on results wait with
// QTRY_ macros while checks on immediate state do not. Names placed in the returned year are
// looked up among the visible texts to tell which read won. The last two tests use the demo year
// instead, through the whole app window and through the share sheet's model alone.
Q_IMPORT_QML_PLUGIN(VibeloomPlugin)

using namespace vibeloom;
using namespace vibeloom::app;
using apptest::AppTestEnvironment;

namespace {

// A year whose one person and months tell which read it came from.
YearInMessages yearNamed(const std::string& person, const StatsPeriod& period,
                         std::vector<int> years = {2025}) {
    // Each entry of `years` adds one month and 3 sent and 4 received messages to the totals, so
    // {2023, 2025} gives two months with 6 sent and 8 received. The picker's list of years comes
    // from these months.
    YearInMessages year;
    year.period = period;
    for (int y : years) year.months.push_back({y, 6, 3, 4});
    year.totals.messagesSent = 3 * int64_t(years.size());
    year.totals.messagesReceived = 4 * int64_t(years.size());
    // The person's row reads "3 sent · 4 received · they answer in — · you in 2 min": the missing
    // first reply time shows as a dash, the 120 seconds as 2 minutes.
    year.people = {{person, 3, 4, std::nullopt, 120.0}};
    return year;
}

// 1 March 2026: 2025 is the last year that has ended.
constexpr double kNow = 1772323200;

// The order of the members matters: they are destroyed from the last to the first, so the view
// goes before its engine, and both go before the context and the environment's folder.
struct Screen {
    AppTestEnvironment environment;
    std::unique_ptr<AppContext> context = environment.makeContext(environment.path("chat.db"));
    QQmlEngine engine;
    std::unique_ptr<QQuickItem> view;
    YearViewModel* model = nullptr;

    // The clock is set before the view exists, so the view model sees kNow from its start. The
    // year function must be in place before load(), or the read would go to the real one.
    explicit Screen(YearViewModel::YearFunction year) {
        context->setClock([] { return kNow; });
        configureEngine(engine);
        view = apptest::createQmlItem(engine, "year/YourYearView.qml",
                                      {{"appContext", QVariant::fromValue(context.get())}});
        model = view->property("viewModel").value<YearViewModel*>();
        model->setYearFunction(std::move(year));
    }
    // The body runs before any member is destroyed, so no pool thread is still reading when the
    // context goes. The year functions hold references to a test's latches and counters, which is
    // why tests declare those above their Screen.
    ~Screen() { context->pools().userInitiated().waitForDone(); }
    QStringList texts() const { return apptest::visibleTexts(view.get()); }
    bool shows(const QString& name) const { return apptest::findItem(view.get(), name); }
};

}  // namespace

class YourYearTest : public QObject {
    Q_OBJECT

  private slots:
    // Two reads take part: an all-time read that tells which years the history has, then the read
    // of the chosen period. The latch holds the second one, so the state between them can be
    // looked at.
    void showsLoadingThenTheYearWithTheHistorysYears() {
        apptest::Latch latch;
        Screen screen([&latch](const MessagesSource&, const StatsPeriod& period) {
            if (period.isAllTime())  // the years' read
                return yearNamed("Ada", period, {2023, 2025});
            latch.wait();
            return yearNamed("Grace", period);
        });
        screen.model->load();
        QVERIFY(screen.model->loading());
        QTRY_VERIFY(!apptest::runningSpinners(screen.view.get()).isEmpty());
        QVERIFY(!screen.shows("yearContent"));
        // The years come newest first between the two fixed choices, although the read gave 2023
        // before 2025.
        QTRY_COMPARE(screen.model->periodChoices(),
                     QStringList({"Last 12 months", "2025", "2023", "All time"}));
        QTRY_COMPARE(screen.model->periodTitle(), QString("2025"));
        // The picker is filled and 2025 chosen, yet the screen still loads, because the read of
        // 2025 is waiting at the latch.
        QVERIFY(screen.model->loading());

        latch.release();
        QTRY_VERIFY(!screen.model->loading());
        QVERIFY(screen.shows("yearContent"));
        QVERIFY(apptest::runningSpinners(screen.view.get()).isEmpty());
        const QStringList texts = screen.texts();
        QVERIFY(texts.contains("Grace"));
        QVERIFY(texts.contains("Messages received"));
        QVERIFY(texts.contains("3 sent · 4 received · they answer in — · you in 2 min"));
        QVERIFY(!screen.shows("yearError"));
        // One person and one month are enough for seven pages, the same number the demo year gives
        // below.
        QCOMPARE(screen.model->pagesOfShownYear().pages().size(), size_t(7));
    }

    // The years' read decides the first period, so its failure is the screen's too.
    void showsAFailureAndReadsAgainOnTryAgain_data() {
        QTest::addColumn<bool>("yearsFail");
        QTest::newRow("the years") << true;
        QTest::newRow("the period") << false;
    }
    void showsAFailureAndReadsAgainOnTryAgain() {
        QFETCH(bool, yearsFail);
        // Atomic because the year function counts on pool threads.
        std::atomic<int> calls = 0;
        Screen screen([&calls, yearsFail](const MessagesSource&, const StatsPeriod& period) {
            // The counter moves only for the kind of read that is to fail, as && stops early for
            // the other. With yearsFail false the all-time read passes without counting, the first
            // read of 2025 throws, and the one after Try Again finds calls at 1 and succeeds.
            if (period.isAllTime() == yearsFail && calls++ == 0)
                throw DomainError(ErrorCode::reactionStatsOpen, ErrorKind::lockedOrBusy,
                                  "database is locked");
            return yearNamed("Ada", period);
        });
        screen.model->load();
        QTRY_VERIFY(screen.model->hasError());
        QVERIFY(screen.shows("yearError"));
        QVERIFY(!screen.shows("yearContent"));
        QVERIFY(!screen.shows("yearEmpty"));
        QVERIFY(screen.texts().join('\n').contains("database is locked"));
        // A failed read leaves no year to draw, so there are no pages and the share button is off.
        QVERIFY(screen.model->pagesOfShownYear().isEmpty());
        QVERIFY(
            !apptest::findItem(screen.view.get(), "yearShare")->property("buttonEnabled").toBool());

        QMetaObject::invokeMethod(apptest::findItem(screen.view.get(), "yearTryAgain"), "clicked");
        QTRY_VERIFY(screen.shows("yearContent"));
        QVERIFY(!screen.model->hasError());
        // When the years' read was the one that failed, the period is first chosen on this second
        // try, from yearNamed's default of 2025.
        QCOMPARE(screen.model->periodTitle(), QString("2025"));
    }

    // A read that ends after the user chose another period, or after another
    // history came into force, must not overwrite the newer one.
    void dropsAReadMadeStaleByAnotherPeriodOrHistory() {
        apptest::Latch slow;
        // Guards `asked`, which pool threads fill and the test's thread reads.
        std::mutex mutex;
        std::vector<std::pair<std::string, StatsPeriod>> asked;
        Screen screen([&](const MessagesSource& source, const StatsPeriod& period) {
            if (period.isAllTime())
                return yearNamed("years", period, {2024, 2025});
            {
                // The lock ends with this block, before slow.wait(). If the read of 2025 kept it
                // while waiting, the read of the last 12 months could not record itself and its
                // result would never come.
                std::lock_guard lock(mutex);
                asked.emplace_back(
                    std::filesystem::path(source.origin().description()).filename().string(),
                    period);
            }
            if (period.kind == StatsPeriod::Kind::year)
                slow.wait();
            // The person's name joins the database's file name and the period, as in "chat.db
            // 2025", so one visible text tells both which history and which period a shown read
            // belongs to.
            return yearNamed(
                std::filesystem::path(source.origin().description()).filename().string() + " " +
                    (period.kind == StatsPeriod::Kind::year ? std::to_string(period.year)
                                                            : std::string("last 12 months")),
                period);
        });
        screen.model->load();
        QTRY_COMPARE(screen.model->periodTitle(), QString("2025"));
        // Index 0 is "Last 12 months", the picker's first choice. The title follows at once,
        // without waiting for the read.
        screen.model->setPeriodIndex(0);
        QCOMPARE(screen.model->periodTitle(), QString("Last 12 months"));
        QTRY_VERIFY(screen.texts().contains("chat.db last 12 months"));
        slow.release();
        // Once the held read has ended, its result may still be queued for this thread. The short
        // wait runs the event loop so that it can arrive. Without it the checks below could pass
        // merely because the stale result had not been delivered yet.
        screen.context->pools().userInitiated().waitForDone();
        QTest::qWait(50);
        QVERIFY(screen.texts().contains("chat.db last 12 months"));
        QVERIFY(!screen.texts().contains("chat.db 2025"));
        {
            std::lock_guard lock(mutex);
            // The period asked for must equal the twelve months counted back from kNow, which
            // shows that the view model takes today from the context's clock.
            const StatsPeriod chosen =
                PeriodCalendar().lastTwelveMonths(Instant(std::chrono::duration<double>(kNow)));
            QVERIFY(std::any_of(asked.begin(), asked.end(),
                                [&chosen](const auto& entry) { return entry.second == chosen; }));
        }

        // Another history: the picker starts again, nothing of the old one shows.
        screen.context->database()->choose(
            QUrl::fromLocalFile(screen.environment.path("other.db")));
        // Both checks are made without waiting: changing the history must drop the old picker and
        // start loading before choose() returns. The latch is open by now, so the read of 2025
        // from other.db goes straight through.
        QVERIFY(screen.model->loading());
        QVERIFY(!screen.model->periodKnown());
        QTRY_VERIFY(screen.texts().contains("other.db 2025"));
        QVERIFY(!screen.texts().contains("chat.db last 12 months"));
    }

    // The demo world's year, from the chat list's toolbar, without a history
    // and the same every time.
    void demoYearShowsFromTheToolbar() {
        AppTestEnvironment environment;
        auto context =
            environment.makeContext(apptest::writeChatDatabase(environment.path(""), {}));
        QQmlEngine engine;
        configureEngine(engine);
        QQmlComponent component(&engine, QUrl("qrc:/Vibeloom/qml/shell/VibeloomApp.qml"));
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        std::unique_ptr<QObject> window(component.createWithInitialProperties(
            {{"appContext", QVariant::fromValue(context.get())}}));
        QVERIFY2(window, qPrintable(component.errorString()));
        auto* root = qobject_cast<QQuickWindow*>(window.get())->contentItem();
        QTRY_VERIFY(apptest::findItem(root, "loadDemoForAdButton"));
        QMetaObject::invokeMethod(apptest::findItem(root, "loadDemoForAdButton"), "clicked");
        QTRY_VERIFY(apptest::findItem(root, "demoBanner"));
        QMetaObject::invokeMethod(apptest::findItem(root, "yourYearButton"), "clicked");
        QTRY_VERIFY(apptest::findItem(root, "yearContent"));

        auto* yearModel =
            apptest::findItem(root, "yourYearView")->property("viewModel").value<YearViewModel*>();
        // The demo world offers a single year, with neither the last 12 months nor all time beside
        // it.
        QCOMPARE(yearModel->periodChoices(), QStringList({"2025"}));
        const QStringList texts = apptest::visibleTexts(root);
        QVERIFY(texts.contains("Prime Minister Nigel Ashcombe"));
        QVERIFY(texts.contains("World Leaders Summit 🌍"));
        QVERIFY(apptest::findItem(root, "yearDemoNote"));

        // Share… draws the year's own pages.
        QMetaObject::invokeMethod(apptest::findItem(root, "yearShare"), "clicked");
        QQuickItem* loader = apptest::findItem(root, "yearShareSheetLoader");
        // The sheet sits behind a loader whose item stays null until the sheet has been created,
        // so its model can be reached only after this wait.
        QTRY_VERIFY(loader->property("item").value<QObject*>());
        auto* sheet = loader->property("item")
                          .value<QObject*>()
                          ->property("sheetModel")
                          .value<ShareSheetModel*>();
        QCOMPARE(sheet->shareButtonText(), QString("Share Story Pack (7 pages)"));
        // Drawing seven real pages can take longer than the usual five seconds of QTRY_COMPARE.
        QTRY_COMPARE_WITH_TIMEOUT(sheet->previewCount(), 7, 30000);
        QCOMPARE(sheet->pageDescription(), QString("Page 1 of 7, Your Year"));
    }

    // The share sheet draws the year's own pages, with nothing to wait for.
    void shareSheetBuildsTheYearsPages() {
        ShareSheetModel sheet;
        std::vector<StoryPage> built;
        // Replaces the real page building with one that keeps the plan and fails as soon as it
        // starts. Nothing is drawn, and the failure's text must come back as the sheet's
        // lastError().
        sheet.setPlanBuilder([&built](const std::vector<StoryPage>& plan) {
            built = plan;
            struct Build : StoryPackBuild {
                void start() override { emit failed(QStringLiteral("stopped here")); }
            };
            return std::unique_ptr<StoryPackBuild>(new Build);
        });
        sheet.setPlannedPages(StoryPlanValue(makeYearPagePlan(demoYearInMessages())));
        // Planned pages make the sheet ready at once, but the builder is called only after
        // appear().
        QVERIFY(sheet.isReadyToRender());
        QCOMPARE(sheet.shareButtonText(), QString("Share Story Pack (7 pages)"));
        sheet.appear();
        QTRY_COMPARE(built.size(), size_t(7));
        QCOMPARE(built.front().title, std::string(kYearPackTitle));
        QTRY_COMPARE(sheet.lastError(), QString("stopped here"));
    }
};

QTEST_MAIN(YourYearTest)
#include "your_year_test.moc"
