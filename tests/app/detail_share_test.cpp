// The detail screen's share buttons and the story pack payload: the buttons
// wait for the summary, the payload follows the screen's results, and an
// open sheet sees results that arrive after it opened.
#include <sys/stat.h>
#include <QQuickWindow>
#include <QtQml/QQmlExtensionPlugin>
#include <QtTest>

#include "app_test_support.h"
#include "contacts/contact_name_cache.h"
#include "detail/chat_detail_view_model.h"
#include "fake_chat_stats.h"
#include "share/share_sheet_model.h"
#include "shell/app_engine.h"
#include "story_page_renderer.h"
#include "storypack/story_pack_config.h"

// Drives the chat detail screen and its share sheet through a full load with made-up statistics,
// and checks the payload, button states, status texts and files on disk. A SlowSecondWave feeds
// the context a fake source whose four results each wait on a latch, so a test decides which
// result arrives when. The results reach ChatDetailViewModel, whose payload the open
// ShareSheetModel reads before it starts a StoryPackBuild. Two tests render real packs, others
// swap in a FakeBuild before a build can start. The source has to be set on the context before the
// load begins, and results are awaited with QTRY macros because they arrive through the event
// loop.
Q_IMPORT_QML_PLUGIN(VibeloomPlugin)

using namespace vibeloom;
using namespace vibeloom::app;
using apptest::AppTestEnvironment;
using apptest::FakeChatStats;
using apptest::Latch;

namespace {

// A build that does nothing by itself: the sheet stays in its exporting state until a test emits
// the build's signals by hand.
class FakeBuild : public StoryPackBuild {
  public:
    void start() override {}
};

// Every kind ranked, with one row for laughs.
RatiosByKind allKinds(const std::string& label) {
    RatiosByKind ratios;
    // An empty list under a kind means computed without rows, while a missing kind means not
    // computed yet. The payload test relies on that difference, so each kind gets an entry here.
    for (ReactionKind kind : storypack::kinds) ratios[kind] = {};
    ratios[ReactionKind::laughed] = {makeRatioRow("Ada", 5, 40, "😂 " + label)};
    return ratios;
}

// The second wave waits for the test: each latch lets one of its results go.
struct SlowSecondWave {
    // The lambdas made by source() capture this object, so it has to outlive the calls that wait
    // on these latches.
    Latch summary, given, received, advanced;
    ~SlowSecondWave() {
        // A failing QVERIFY returns from the test early, perhaps with latches still closed.
        // Opening them here lets a waiting call finish instead of blocking for good. It also runs
        // after tests that opened them already, so release must bear a second call.
        for (Latch* latch : {&summary, &given, &received, &advanced}) latch->release();
    }

    FakeChatStats source() {
        FakeChatStats source;
        source.summary = [this](int64_t, const FakeChatStats::Database&) {
            summary.wait();
            return ChatSummary{
                120, 30, {makeShareRow("Ada", 80, 0.66), makeShareRow("Bo", 40, 0.34)}};
        };
        source.givenRatios = [this](int64_t, const FakeChatStats::Database&) {
            given.wait();
            return allKinds("given");
        };
        source.receivedRatios = [this](int64_t, const FakeChatStats::Database&) {
            received.wait();
            return allKinds("received");
        };
        source.advancedStats = [this](int64_t, const FakeChatStats::Database&) {
            advanced.wait();
            return std::vector<PremiumStat>{
                PremiumStat::make(PremiumStat::Kind::biggestGlazer, "Ada → Bo", 1)};
        };
        return source;
    }
};

ChatValue bookClub() {
    return ChatValue(makeChatThread(42, "chat42", std::string("Book Club"), 100, 4, {"+15550101"},
                                    ContactNameCache::shared().current()));
}

// Story pack folders left in the temporary folder.
QStringList packFolders(const QTemporaryDir& temp) {
    // The name pattern also keeps out the "." and ".." entries that a plain QDir::Dirs listing
    // returns, so an empty list means that no pack folder is left.
    return QDir(temp.path()).entryList({"VibeloomStoryPack-*"}, QDir::Dirs | QDir::Hidden);
}

unsigned modeOf(const QString& path) {
    struct stat status = {};
    // The mask strips the file type: a regular file with st_mode 0100600 gives 0600. A path that
    // can't be read gives 0, which fails the comparisons with 0700 and 0600. lstat reports on a
    // link itself, not on its target.
    return ::lstat(path.toLocal8Bit().constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

SharePackPayload payloadOf(const ChatDetailViewModel& detail) {
    return detail.sharePackPayload().payload();
}

// The detail screen inside a window, since the sheet is a popup over it.
struct DetailWindow {
    QQuickWindow window;
    QQmlEngine engine;
    std::unique_ptr<QQuickItem> view;
    // Read from the view's viewModel property and not owned here, so it must not be used once the
    // view is reset.
    ChatDetailViewModel* detail = nullptr;

    explicit DetailWindow(AppContext* context) {
        configureEngine(engine);
        view = apptest::createQmlItem(engine, "detail/ChatDetailView.qml",
                                      {{"appContext", QVariant::fromValue(context)},
                                       {"chat", QVariant::fromValue(bookClub())}});
        window.resize(1000, 800);
        view->setParentItem(window.contentItem());
        view->setSize(QSizeF(1000, 800));
        window.show();
        detail = view->property("viewModel").value<ChatDetailViewModel*>();
    }
    // Deletes the QML item while the engine that made it and the window that shows it still exist,
    // whatever order the members are declared in.
    ~DetailWindow() { view.reset(); }

    QQuickItem* button(const char* name) { return apptest::findItem(window.contentItem(), name); }
    // Null while the loader holds no item. The tests take that as the sheet being gone, not merely
    // hidden.
    QObject* sheet() {
        QQuickItem* loader = apptest::findItem(window.contentItem(), "shareSheetLoader");
        return loader ? loader->property("item").value<QObject*>() : nullptr;
    }
    // Belongs to the sheet now open. After a close and a reopening it has to be fetched again,
    // since the old pointer refers to the earlier sheet.
    ShareSheetModel* sheetModel() {
        QObject* popup = sheet();
        return popup ? popup->property("sheetModel").value<ShareSheetModel*>() : nullptr;
    }
};

}  // namespace

// Qt Test runs the slots one after another in a single process, so they share TMPDIR and temp_.
// The pack folder checks count what lies in temp_, so a folder left by one test would fail a later
// one.
class DetailShareTest : public QObject {
    Q_OBJECT

    // Real packs go to a temporary folder of this test's own.
    QTemporaryDir temp_;

  private slots:
    void initTestCase() {
        QVERIFY(temp_.isValid());
        // Qt takes its temporary folder from TMPDIR on Unix, so this has to be set before a pack
        // is built. temp_ itself already exists by then and lies in the usual place.
        qputenv("TMPDIR", temp_.path().toUtf8());
        // Qt settles the scene graph backend with the first QQuickWindow, so this has to run
        // before a DetailWindow is made.
        useSoftwareSceneGraph();
    }

    // The pack folder holds the members' names: only its owner may read it,
    // and it goes with the sheet, also when the sheet closes mid-build.
    void packFolderGoesWhenTheSheetCloses() {
        AppTestEnvironment environment;
        auto context = environment.makeContext(environment.path("x.db"));
        SlowSecondWave wave;
        // Opened ahead of the load: this test is about files, not about the order of results.
        for (Latch* latch : {&wave.summary, &wave.given, &wave.received, &wave.advanced})
            latch->release();
        context->setStatsSource(std::make_shared<FakeChatStats>(wave.source()));
        DetailWindow screen(context.get());
        screen.detail->loadDetail();
        QTRY_VERIFY(!screen.detail->loadingPremium());

        screen.detail->setShowingShare(true);
        ShareSheetModel* sheet = screen.sheetModel();
        QVERIFY(sheet);
        // No builder is set, so real pages are rendered. That can take longer than the five
        // seconds QTRY_VERIFY allows by default.
        QTRY_VERIFY_WITH_TIMEOUT(sheet->canShare(), 60000);
        const QString folder = QFileInfo(sheet->renderedPaths().first()).absolutePath();
        // Exactly one folder may exist, and it has to be the one holding the rendered pages.
        QCOMPARE(packFolders(temp_), QStringList{QFileInfo(folder).fileName()});
        QCOMPARE(modeOf(folder), 0700u);
        for (const QString& page : sheet->renderedPaths()) QCOMPARE(modeOf(page), 0600u);
        QMetaObject::invokeMethod(screen.sheet(), "close");
        QTRY_VERIFY(!screen.sheet());
        QTRY_VERIFY(packFolders(temp_).isEmpty());

        screen.detail->setShowingShare(true);  // closed again while it builds
        // Closing before the folder exists would prove nothing, so the test first waits until the
        // build has made one.
        QTRY_VERIFY(!packFolders(temp_).isEmpty());
        screen.detail->setShowingShare(false);
        QTRY_VERIFY(!screen.sheet());
        // The folder may go later than the sheet, so it gets a long wait of its own.
        QTRY_VERIFY_WITH_TIMEOUT(packFolders(temp_).isEmpty(), 60000);
    }

    // Quitting with the sheet open leaves no pack behind either.
    void packFoldersGoWhenTheAppQuits() {
        AppTestEnvironment environment;
        auto context = environment.makeContext(environment.path("x.db"));
        SlowSecondWave wave;
        for (Latch* latch : {&wave.summary, &wave.given, &wave.received, &wave.advanced})
            latch->release();
        context->setStatsSource(std::make_shared<FakeChatStats>(wave.source()));
        DetailWindow screen(context.get());
        screen.detail->loadDetail();
        QTRY_VERIFY(!screen.detail->loadingPremium());

        screen.detail->setShowingShare(true);
        QTRY_VERIFY_WITH_TIMEOUT(screen.sheetModel()->canShare(), 60000);
        QCOMPARE(packFolders(temp_).size(), 1);

        // A quit called before exec would have no effect. The zero timer delays it until the event
        // loop runs.
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        QCoreApplication::exec();
        // Checked without waiting and while the screen still exists, so the removal has to be
        // finished when exec returns and can't be the work of the DetailWindow destructor.
        QVERIFY(packFolders(temp_).isEmpty());
    }

    // Qt Test calls this before each test function, so that bookClub() doesn't build its chat from
    // names cached during an earlier test.
    void init() { ContactNameCache::shared().invalidate(); }

    void payloadFollowsTheScreensResults() {
        AppTestEnvironment environment;
        auto context = environment.makeContext(environment.path("x.db"));
        SlowSecondWave wave;
        context->setStatsSource(std::make_shared<FakeChatStats>(wave.source()));
        ChatDetailViewModel detail;
        detail.setContext(context.get());
        detail.setChat(bookClub());
        QSignalSpy changes(&detail, &ChatDetailViewModel::sharePackPayloadChanged);
        detail.loadDetail();

        // The title comes from the chat and is there at once; the rest is still behind closed
        // latches. The payload is a copy, so it is fetched again after each release below.
        SharePackPayload payload = payloadOf(detail);
        QCOMPARE(payload.chatTitle, std::string("Book Club"));
        QVERIFY(payload.messageShare.empty());
        QVERIFY(!payload.advancedStatsLoaded);

        wave.summary.release();
        QTRY_VERIFY(!detail.loadingSummary());
        payload = payloadOf(detail);
        QCOMPARE(payload.totalMessages, int64_t(120));
        QCOMPARE(payload.totalReactions, int64_t(30));
        QCOMPARE(payload.messageShare.size(), size_t(2));
        QCOMPARE(payload.messageShare[0].name, std::string("Ada"));
        QVERIFY(payload.givenRatiosByKind.empty());  // no kind before its ranking is computed
        QVERIFY(payload.receivedRatiosByKind.empty());

        // Earlier results have already raised the count, so only growth from here shows that the
        // given ratios announce themselves.
        const qsizetype changesBefore = changes.size();
        wave.given.release();
        QTRY_VERIFY(!detail.loadingGiven());
        QVERIFY(changes.size() > changesBefore);
        payload = payloadOf(detail);
        QCOMPARE(payload.givenRatiosByKind.size(), storypack::kinds.size());
        QVERIFY(payload.givenRatiosByKind.at(ReactionKind::liked).empty());  // computed, no rows
        QCOMPARE(payload.givenRatiosByKind.at(ReactionKind::laughed).front().numeratorLabel,
                 std::string("😂 given"));
        QVERIFY(payload.receivedRatiosByKind.empty());

        wave.received.release();
        wave.advanced.release();
        QTRY_VERIFY(!detail.loadingPremium() && !detail.loadingReceived());
        payload = payloadOf(detail);
        QCOMPARE(payload.receivedRatiosByKind.size(), storypack::kinds.size());
        QCOMPARE(payload.premiumStats.size(), size_t(1));
        QCOMPARE(payload.premiumStats[0].subtitle, std::string("Ada → Bo"));
        QVERIFY(payload.advancedStatsLoaded);

        // The latches are open now, so the new results could come quickly. The checks follow
        // without turning the event loop and see the payload as loadDetail left it.
        detail.loadDetail();  // a fresh load empties the payload again
        payload = payloadOf(detail);
        QVERIFY(payload.messageShare.empty() && payload.premiumStats.empty() &&
                payload.givenRatiosByKind.empty());
        QCOMPARE(payload.totalMessages, int64_t(0));
        QVERIFY(!payload.advancedStatsLoaded);
    }

    void shareButtonsOpenASheetThatSeesLaterResults() {
        AppTestEnvironment environment;
        auto context = environment.makeContext(environment.path("x.db"));
        SlowSecondWave wave;
        context->setStatsSource(std::make_shared<FakeChatStats>(wave.source()));
        DetailWindow screen(context.get());
        screen.detail->loadDetail();

        QQuickItem* square = screen.button("squareShareButton");
        QQuickItem* toolbar = screen.button("toolbarShareButton");
        QVERIFY(square && toolbar);
        QVERIFY(!square->isEnabled() && !toolbar->isEnabled());  // while the summary loads
        wave.summary.release();
        QTRY_VERIFY(square->isEnabled() && toolbar->isEnabled());

        // Emits the button's signal directly, without a mouse event. That would work on a disabled
        // button too, which is why isEnabled is checked separately above.
        QMetaObject::invokeMethod(square, "clicked");
        QVERIFY(screen.detail->showingShare());
        ShareSheetModel* sheet = screen.sheetModel();
        QVERIFY(sheet);
        int builds = 0;
        // Three latches are still closed, so no build has started and the real renderer is not
        // used.
        sheet->setBuilder([&builds](const SharePackPayload& payload) {
            ++builds;
            // A failing QCOMPARE executes a bare return, which doesn't compile in a lambda that
            // returns a pointer. The inner lambda returns void, so a failure is recorded and the
            // build is still handed over.
            [&] { QCOMPARE(payload.premiumStats.size(), size_t(1)); }();
            return std::make_unique<FakeBuild>();
        });
        QTRY_VERIFY(sheet->didStartTimeout());  // shown
        QCOMPARE(sheet->payload().payload().totalMessages, int64_t(120));
        QCOMPARE(sheet->statusText(), QString("Still collecting stats…"));
        QTRY_VERIFY(apptest::visibleTexts(screen.window.contentItem())
                        .contains("Share Story Pack (8 pages)"));

        wave.given.release();
        wave.received.release();
        QTRY_COMPARE(sheet->statusText(), QString("Still collecting advanced stats…"));
        // Both rankings are in, but the build still waits for the advanced stats.
        QCOMPARE(builds, 0);
        wave.advanced.release();
        QTRY_COMPARE(builds, 1);
        // FakeBuild reports neither success nor failure, so this state lasts for the checks that
        // follow.
        QVERIFY(sheet->isExporting());
        QTRY_VERIFY(
            apptest::visibleTexts(screen.window.contentItem()).contains("Preparing pages…"));

        QMetaObject::invokeMethod(screen.sheet(), "close");
        QTRY_VERIFY(!screen.detail->showingShare());
        QTRY_VERIFY(!screen.sheet());

        QMetaObject::invokeMethod(toolbar, "clicked");
        QVERIFY(screen.detail->showingShare());
        ShareSheetModel* reopened = screen.sheetModel();
        QVERIFY(reopened);
        QVERIFY(!reopened->isExporting() && !reopened->advancedTimeoutFired());  // a fresh sheet
        // A builder belongs to one sheet model, so the new one needs its own. It is set before the
        // event loop turns again, ahead of the build that starts at once.
        reopened->setBuilder([&builds](const SharePackPayload&) {
            ++builds;
            return std::make_unique<FakeBuild>();
        });
        // The counter goes on from the first sheet: one build there plus one here makes 2.
        QTRY_COMPARE(builds, 2);  // everything is there: it builds at once
    }

    // Saving into a folder that already holds pages of the same names asks
    // first; No keeps them, Replace overwrites them and says where they went.
    void savingOverSameNamesAsksFirst() {
        AppTestEnvironment environment;
        auto context = environment.makeContext(environment.path("x.db"));
        SlowSecondWave wave;
        for (Latch* latch : {&wave.summary, &wave.given, &wave.received, &wave.advanced})
            latch->release();
        context->setStatsSource(std::make_shared<FakeChatStats>(wave.source()));
        DetailWindow screen(context.get());
        screen.detail->loadDetail();
        QTRY_VERIFY(!screen.detail->loadingPremium());
        screen.detail->setShowingShare(true);
        ShareSheetModel* sheet = screen.sheetModel();
        // The sheet receives ownership of the build. This pointer only watches it and turns null
        // if the build is deleted.
        QPointer<StoryPackBuild> build;
        sheet->setBuilder([&build](const SharePackPayload&) -> std::unique_ptr<StoryPackBuild> {
            auto made = std::make_unique<FakeBuild>();
            build = made.get();
            return made;
        });
        QTRY_VERIFY(build);
        QTemporaryDir pack, chosen;
        QImage page(9, 16, QImage::Format_RGB32);
        page.fill(Qt::white);
        QVERIFY(page.save(pack.filePath("Book Club-01-Cover.png")));
        // Plays the part of a finished build with one page, which makes the sheet ready to share
        // and save.
        emit build->succeeded({pack.filePath("Book Club-01-Cover.png")});
        QTRY_VERIFY(sheet->canShare());
        // The same file name with other bytes: it causes the conflict, and the text shows later
        // whether the file was overwritten.
        apptest::writeTextFile(chosen.filePath("Book Club-01-Cover.png"), "an earlier save");
        auto* chooser = screen.sheet()->findChild<QObject*>("saveFolderChooser");
        QVERIFY(chooser);
        auto choose = [&] {
            // Stands in for the user's answer in the folder chooser, so no native dialog has to
            // open.
            QMetaObject::invokeMethod(chooser, "folderChosen",
                                      Q_ARG(QUrl, QUrl::fromLocalFile(chosen.path())));
        };
        auto savedBytes = [&] {
            QFile file(chosen.filePath("Book Club-01-Cover.png"));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };

        choose();
        QQuickItem* keep = nullptr;
        // The assignment is repeated on every try, so keep holds the button as soon as the
        // question appears.
        QTRY_VERIFY((keep = apptest::findItem(screen.window.contentItem(), "keepFilesButton")));
        QVERIFY(apptest::visibleTexts(screen.window.contentItem()).contains("Replace 1 file?"));
        QMetaObject::invokeMethod(keep, "clicked");
        QTRY_VERIFY(!apptest::findItem(screen.window.contentItem(), "keepFilesButton"));
        QCOMPARE(savedBytes(), QByteArray("an earlier save"));
        QCOMPARE(sheet->statusText(), QString("Ready."));

        // Answering No ended that save, so the folder has to be chosen again to get the question
        // back.
        choose();
        QQuickItem* replace = nullptr;
        QTRY_VERIFY(
            (replace = apptest::findItem(screen.window.contentItem(), "replaceFilesButton")));
        QMetaObject::invokeMethod(replace, "clicked");
        QTRY_VERIFY(savedBytes() != QByteArray("an earlier save"));
        QCOMPARE(sheet->statusText(), "Saved 1 page to " + chosen.path() + ".");
    }

    void escapeClosesTheSheet() {
        AppTestEnvironment environment;
        auto context = environment.makeContext(environment.path("x.db"));
        SlowSecondWave wave;
        context->setStatsSource(std::make_shared<FakeChatStats>(wave.source()));
        DetailWindow screen(context.get());
        // Key events need a window that is really shown, so the test waits for exposure first.
        QVERIFY(QTest::qWaitForWindowExposed(&screen.window));
        // Opened through the view model because the summary latch stays closed here, which keeps
        // the share buttons disabled.
        screen.detail->setShowingShare(true);
        QVERIFY(screen.sheet());
        // opened turns true only when the popup has finished its opening transition. Escape is
        // sent after that.
        QTRY_VERIFY(screen.sheet()->property("opened").toBool());
        QTest::keyClick(&screen.window, Qt::Key_Escape);
        QTRY_VERIFY(!screen.detail->showingShare());
    }
};

QTEST_MAIN(DetailShareTest)
#include "detail_share_test.moc"
