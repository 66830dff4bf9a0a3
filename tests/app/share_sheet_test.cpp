// ShareSheetModel: the sheet's states and texts, the build and its triggers,
// the advanced-stats timer, Save's replace rules and the Linux share menu.
// Builds are fakes that the tests end by hand.
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "share/pack_saving.h"
#include "share/share_sheet_model.h"
#include "storypack/story_pack_config.h"

using namespace vibeloom;
using namespace vibeloom::app;
namespace fs = std::filesystem;

namespace {

using Phase = ShareSheetModel::Phase;

// Drives the share sheet's model through its states with builds that stand still until a test
// emits their signals. Sheet joins a model to a FakeBuilder and to a launcher that starts nothing;
// a payload goes in through setPayload, and appear() shows the sheet and runs the attempts it
// queued. A test then emits progress, succeeded or failed on the newest fake and reads the model's
// phase and texts. Two slots leave the model out: one saves pages straight into temporary folders,
// the other runs real shell commands through the launcher.
class FakeBuild : public StoryPackBuild {
  public:
    void start() override { started = true; }
    bool started = false;
};

// Hands out fake builds and remembers them and the payloads they were given.
struct FakeBuilder {
    // QPointers, because the builds are handed over to the receiver of the unique_ptr. They turn
    // null when a build is deleted, which the closing and quitting tests rely on.
    QList<QPointer<FakeBuild>> builds;
    QList<SharePackPayload> payloads;

    StoryPackBuilder builder() {
        // Captures this, so the FakeBuilder must stay where it is and outlive every use of the
        // returned function.
        return [this](const SharePackPayload& payload) -> std::unique_ptr<StoryPackBuild> {
            auto build = std::make_unique<FakeBuild>();
            // Noted before the return gives ownership away; afterwards this object can only watch
            // the build.
            builds.append(build.get());
            payloads.append(payload);
            return build;
        };
    }
    // Null when nothing was built and also when the newest build has been deleted, so a test that
    // emits through it needs a build that is still alive.
    FakeBuild* last() const { return builds.isEmpty() ? nullptr : builds.last().data(); }
};

SharePackPayload completePayload() {
    SharePackPayload payload;
    payload.chatTitle = "Book Club";
    payload.totalMessages = 120;
    payload.totalReactions = 30;
    payload.messageShare = {makeShareRow("Ada", 80, 0.66), makeShareRow("Bo", 40, 0.34)};
    // Every kind gets an entry in both maps, even an empty one. Having the entry is what makes the
    // base statistics complete: the "oneWay" scenario erases a single one and the model goes on
    // collecting.
    for (ReactionKind kind : storypack::kinds) {
        payload.givenRatiosByKind[kind] = {};
        payload.receivedRatiosByKind[kind] = {};
    }
    payload.givenRatiosByKind[ReactionKind::laughed] = {makeRatioRow("Ada", 5, 80, "😂 given")};
    payload.advancedStatsLoaded = true;
    return payload;
}

// Complete except for the advanced flag, so the model has its base statistics and waits for either
// the flag or the timer.
SharePackPayload advancedStillLoading() {
    SharePackPayload payload = completePayload();
    payload.advancedStatsLoaded = false;
    return payload;
}

// Lacks both the share rows and the advanced flag, so the end of the timer alone is not enough to
// start a build.
SharePackPayload withoutShareRows() {
    SharePackPayload payload = advancedStillLoading();
    payload.messageShare.clear();
    return payload;
}

// PNG files the way a build writes them; `undecodable` names get bytes no decoder takes.
QStringList writePages(const QTemporaryDir& dir, const QStringList& names,
                       const QStringList& undecodable = {}) {
    QStringList paths;
    for (const QString& name : names) {
        const QString path = dir.filePath(name);
        if (undecodable.contains(name)) {
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly))
                qFatal("cannot write %s", qPrintable(path));
            file.write("not a PNG");
        } else {
            // A tiny page in the 9 to 16 shape, which the preview sizes in the tests are worked
            // out from.
            QImage image(9, 16, QImage::Format_RGB32);
            image.fill(Qt::white);
            if (!image.save(path, "PNG"))
                qFatal("cannot write %s", qPrintable(path));
        }
        // Paths come back in the order of the names, and that order is the page order the model
        // sees.
        paths << path;
    }
    return paths;
}

struct Sheet {
    // Declared before the model, so it is destroyed after it: the builder function inside the
    // model points back to this object.
    FakeBuilder fake;
    ShareSheetModel model;
    explicit Sheet(const SharePackPayload& payload) {
        model.setBuilder(fake.builder());
        // Reports success without running anything, so a test that sets no launcher of its own
        // cannot open a program on the machine.
        model.setProcessLauncher(
            [](const QString&, const QStringList&, const ProcessFailure&) { return true; });
        // Set before the sheet is shown, so these values are the starting point and do not count
        // as a change.
        model.setPayload(payload);
    }
    // Shows the sheet and lets the queued attempts run.
    void appear() {
        model.appear();
        // The model queues its build attempt instead of making it inside appear(). Running the
        // events here lets a test look at the build right after this call.
        QCoreApplication::processEvents();
    }
    void succeed(const QStringList& files) {
        // The signal does not finish the export: the model still decodes the previews, so the wait
        // is for isExporting to turn false. The outcome can be Built or, with a page that cannot
        // be decoded, Failed.
        emit fake.last()->succeeded(files);
        QTRY_VERIFY(!model.isExporting());
    }
};

std::string readFile(const fs::path& path) {
    // Binary mode and a stream-buffer iterator keep each byte, white space included. A file that
    // cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeFile(const fs::path& path, const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // the next line of a test runs. Opening follows a symlink, so the tests write to the target
    // before they create the link.
    std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace

class ShareSheetTest : public QObject {
    Q_OBJECT

  private slots:
    void statesAndTexts_data() {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<int>("phase");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("preview");  // the text of the preview box, empty when pages show
        QTest::addColumn<bool>("canShare");
        QTest::addColumn<bool>("spinner");  // in the preview box

        // The table carries phases as int, and the test casts the model's phase the same way to
        // compare them.
        const int collecting = int(Phase::Collecting), building = int(Phase::Building);
        QTest::newRow("no share rows") << "noShare" << collecting << "Still collecting stats…"
                                       << "Still collecting stats…" << false << true;
        // Has the same empty share rows as the row above. The chosen period makes the difference:
        // here no rows is the final answer, so there is no spinner.
        QTest::newRow("a period without messages")
            << "emptyPeriod" << collecting << "No messages in this period."
            << "No messages in this period." << false << false;
        QTest::newRow("a kind ranked one way only")
            << "oneWay" << collecting << "Still collecting stats…"
            << "Still collecting stats…" << false << true;
        QTest::newRow("advanced loading")
            << "advanced" << collecting << "Still collecting advanced stats…"
            << "Still collecting advanced stats…" << false << true;
        QTest::newRow("building, before any progress")
            << "preparing" << building << "Generating story pack…"
            << "Preparing pages…" << false << true;
        QTest::newRow("building") << "building" << building << "Generating story pack…"
                                  << "Rendering 2/8: Advanced…" << false << true;
        // A failure leaves the status and the last progress text as they were. The spinner stops
        // and the error text appears.
        QTest::newRow("failed") << "failed" << int(Phase::Failed) << "Generating story pack…"
                                << "Rendering 2/8: Advanced…" << false << false;
        QTest::newRow("built") << "built" << int(Phase::Built) << "Ready."
                               << "" << true << false;
    }

    void statesAndTexts() {
        QFETCH(QString, scenario);
        QFETCH(int, phase);
        QFETCH(QString, status);
        QFETCH(QString, preview);
        QFETCH(bool, canShare);
        QFETCH(bool, spinner);

        // Starts from a payload that would build at once; a collecting scenario then takes away
        // the one thing it is about.
        SharePackPayload payload = completePayload();
        if (scenario == "noShare" || scenario == "emptyPeriod")
            payload.messageShare.clear();
        if (scenario == "emptyPeriod")
            payload.period = StatsPeriod{StatsPeriod::Kind::year, 2019, {}, {}};
        if (scenario == "oneWay")
            payload.receivedRatiosByKind.erase(ReactionKind::questioned);
        if (scenario == "advanced")
            payload.advancedStatsLoaded = false;
        Sheet sheet(payload);
        sheet.appear();
        QTemporaryDir dir;
        // The failed scenario reports progress first, so the row can check that this text is still
        // in the preview box after the failure.
        if (scenario == "building" || scenario == "failed")
            emit sheet.fake.last()->progress("Rendering 2/8: Advanced…");
        if (scenario == "failed")
            emit sheet.fake.last()->failed("Failed to encode PNG");
        if (scenario == "built")
            sheet.succeed(writePages(dir, {"B-01-Cover.png", "B-02-Advanced.png"}));

        QCOMPARE(int(sheet.model.phase()), phase);
        QCOMPARE(sheet.model.statusText(), status);
        // An empty preview column stands for pages being shown, so the same column decides both
        // checks.
        QCOMPARE(sheet.model.showsPages(), preview.isEmpty());
        if (!preview.isEmpty())
            QCOMPARE(sheet.model.previewPlaceholderText(), preview);
        QCOMPARE(sheet.model.canShare(), canShare);
        QCOMPARE(sheet.model.showsSpinner(), spinner);
        // The label is the same in all scenarios, including "built", where the fake hands over
        // just two files.
        QCOMPARE(sheet.model.shareButtonText(), QString("Share Story Pack (8 pages)"));
        QCOMPARE(sheet.model.hasLastError(), scenario == "failed");
        if (scenario == "failed")
            QCOMPARE(sheet.model.lastError(), QString("Failed to encode PNG"));
        // While collecting, no build may have been requested; the other phases are reached with
        // exactly one.
        QCOMPARE(sheet.fake.builds.size(), phase == int(Phase::Collecting) ? 0 : 1);
    }

    void buildShowsItsStepsThenThePreviews() {
        Sheet sheet(completePayload());
        // Setting a payload, even a complete one, starts nothing until the sheet is shown.
        QVERIFY(sheet.fake.builds.isEmpty());
        sheet.appear();
        QCOMPARE(sheet.fake.builds.size(), 1);
        QVERIFY(sheet.fake.last()->started);
        QCOMPARE(sheet.fake.payloads.first().chatTitle, std::string("Book Club"));
        QVERIFY(sheet.model.isExporting());
        QCOMPARE(sheet.model.progressText(), QString("Preparing pages…"));

        emit sheet.fake.last()->progress("Rendering 1/8: cover…");
        QCOMPARE(sheet.model.progressText(), QString("Rendering 1/8: cover…"));
        // A last progress text does not end the build: the status changes only once succeeded has
        // arrived and the previews are decoded.
        emit sheet.fake.last()->progress("Done.");
        QCOMPARE(sheet.model.progressText(), QString("Done."));
        QCOMPARE(sheet.model.statusText(), QString("Generating story pack…"));

        QTemporaryDir dir;
        const QStringList files = writePages(dir, {"S-01-Cover.png", "S-02-Advanced.png"});
        sheet.succeed(files);
        QCOMPARE(sheet.model.progressText(), QString("Ready."));
        QCOMPARE(sheet.model.statusText(), QString("Ready."));
        QCOMPARE(sheet.model.renderedPaths(), files);
        QCOMPARE(sheet.model.renderedURLs().first(), QUrl::fromLocalFile(files.first()));
        QCOMPARE(sheet.model.previewCount(), 2);
        // Decoded at the size asked for, within it and in the page's shape.
        QCOMPARE(sheet.model.previewImage(1, QSize(90, 320)).size(), QSize(90, 160));
        // Pages count from 0, so with two pages the index 2 is just past the end and gives a null
        // image.
        QVERIFY(sheet.model.previewImage(2, QSize(90, 160)).isNull());
        QCOMPARE(sheet.model.selectedPage(), 0);
        QCOMPARE(sheet.model.pageText(), QString("Page 1 of 2"));

        sheet.model.showPreviousPage();  // already on the first page
        QCOMPARE(sheet.model.selectedPage(), 0);
        sheet.model.showNextPage();
        QCOMPARE(sheet.model.pageText(), QString("Page 2 of 2"));
        sheet.model.showNextPage();  // already on the last page
        QCOMPARE(sheet.model.selectedPage(), 1);
    }

    // The preview shows the page itself, translucent parts included.
    void previewShowsThePage() {
        Sheet sheet(completePayload());
        sheet.appear();
        QTemporaryDir dir;
        // Needs a format with an alpha channel; RGB32, as used in writePages, would drop the
        // translucency under test.
        QImage page(90, 160, QImage::Format_ARGB32);
        page.fill(QColor(255, 0, 0));
        for (int y = 80; y < 160; ++y)
            for (int x = 0; x < 90; ++x) page.setPixelColor(x, y, QColor(0, 0, 255, 128));
        const QString path = dir.filePath("P-01-Cover.png");
        QVERIFY(page.save(path, "PNG"));
        sheet.succeed({path});
        // The width sets the scale: 90 by 160 fitted into 45 by 90 gives 45 by 80, half the page's
        // size.
        const QImage preview = sheet.model.previewImage(0, QSize(45, 90));
        QCOMPARE(preview.size(), QSize(45, 80));
        // In the preview the red half ends at y = 40. The samples at y = 20 and y = 60 lie well
        // inside their halves, so scaling cannot have mixed the two colours there.
        QCOMPARE(preview.pixelColor(22, 20), QColor(255, 0, 0));
        const QColor translucent = preview.pixelColor(22, 60);
        QCOMPARE(translucent.blue(), 255);
        // Scaling can round the alpha of 128 by one step.
        QVERIFY2(std::abs(translucent.alpha() - 128) <= 1,
                 qPrintable(translucent.name(QColor::HexArgb)));
    }

    // A page the preview cannot show ends the build as failed, with why; the
    // next trigger builds again.
    void anUndecodablePageFailsTheBuild() {
        Sheet sheet(completePayload());
        sheet.appear();
        QTemporaryDir dir;
        sheet.succeed(
            writePages(dir, {"S-01-Cover.png", "S-02-Advanced.png"}, {"S-02-Advanced.png"}));
        // The build itself reported success; the failure comes from decoding, so one bad page out
        // of two is enough to refuse the whole pack.
        QCOMPARE(sheet.model.phase(), Phase::Failed);
        // Pages are numbered from 1 in the message. Only its start is compared, because the reason
        // that follows is the decoder's own wording.
        QVERIFY2(sheet.model.lastError().startsWith("Couldn’t preview page 2: "),
                 qPrintable(sheet.model.lastError()));
        QVERIFY(!sheet.model.canShare());
        QVERIFY(!sheet.model.showsSpinner());

        SharePackPayload more = completePayload();
        more.totalMessages += 1;
        sheet.model.setPayload(more);
        // The retry is queued, so the second build appears after events have run.
        QTRY_COMPARE(sheet.fake.builds.size(), 2);
        QCOMPARE(sheet.model.phase(), Phase::Building);
    }

    void builtIsFinal() {
        Sheet sheet(advancedStillLoading());
        // With one millisecond the wait for advanced statistics ends almost at once, and the build
        // starts without them.
        sheet.model.setAdvancedTimeout(std::chrono::milliseconds(1));
        sheet.appear();
        QTRY_COMPARE(sheet.fake.builds.size(), 1);  // after the timeout
        QTemporaryDir dir;
        sheet.succeed(writePages(dir, {"S-01-Cover.png"}));

        SharePackPayload later =
            completePayload();  // advanced results after the timeout, new totals
        later.totalMessages += 5;
        later.totalReactions += 5;
        // A payload with new totals and the advanced flag would start a build in other phases, and
        // so could showing the sheet again. After Built neither does.
        sheet.model.setPayload(later);
        sheet.model.appear();
        // Gives a queued attempt time to run, so the unchanged count is not just a matter of
        // looking too early.
        QTest::qWait(20);
        QCOMPARE(sheet.fake.builds.size(), 1);
        QCOMPARE(sheet.model.phase(), Phase::Built);
    }

    // Values present when the sheet is shown are not changes; only the
    // totals, the base statistics and the advanced flag trigger a build.
    void buildsOnlyWhenATriggerChanges() {
        Sheet sheet(completePayload());
        QCoreApplication::processEvents();
        sheet.model.setPayload(completePayload());
        QCoreApplication::processEvents();
        QVERIFY(sheet.fake.builds.isEmpty());  // not shown yet, and nothing changed

        SharePackPayload same = completePayload();
        // Premium statistics and the title are part of the payload but not triggers, so changing
        // them starts nothing even after events have run.
        same.premiumStats = {PremiumStat::make(PremiumStat::Kind::silentWatcher, "Bo", 0)};
        same.chatTitle = "Renamed";
        sheet.model.setPayload(same);
        QCoreApplication::processEvents();
        QVERIFY(sheet.fake.builds.isEmpty());

        // A copy of the payload already set, so the reaction total is the one difference and must
        // be what starts the build.
        SharePackPayload moreReactions = same;
        moreReactions.totalReactions += 1;
        sheet.model.setPayload(moreReactions);
        QCoreApplication::processEvents();
        QCOMPARE(sheet.fake.builds.size(), 1);
        // The build receives the newest payload as a whole: the new title, which triggered nothing
        // when it was set, is in it.
        QCOMPARE(sheet.fake.payloads.last().chatTitle, std::string("Renamed"));
    }

    void failedBuildRetriesOnTheNextTrigger() {
        Sheet sheet(completePayload());
        sheet.appear();
        emit sheet.fake.last()->progress("Rendering 1/8: cover…");
        emit sheet.fake.last()->failed("Failed to render image");
        QCOMPARE(sheet.model.phase(), Phase::Failed);
        // The last progress text outlives the failure and is replaced only when the next build
        // starts.
        QCOMPARE(sheet.model.progressText(), QString("Rendering 1/8: cover…"));
        QVERIFY(sheet.model.renderedURLs().isEmpty());

        SharePackPayload changed = completePayload();
        // Failed does not retry by itself; a changed total is what sets off the second build.
        changed.totalMessages += 1;
        sheet.model.setPayload(changed);
        QCoreApplication::processEvents();
        QCOMPARE(sheet.fake.builds.size(), 2);
        QCOMPARE(sheet.model.phase(), Phase::Building);
        QVERIFY(!sheet.model.hasLastError());  // a new build clears the old error
        QCOMPARE(sheet.model.progressText(), QString("Preparing pages…"));
    }

    void timerStartsOnceAtFirstShowAndEndsTheWait() {
        Sheet sheet(advancedStillLoading());
        // Long enough that a loaded machine still sees the wait before it ends.
        sheet.model.setAdvancedTimeout(std::chrono::milliseconds(250));
        QVERIFY(!sheet.model.didStartTimeout());
        sheet.appear();
        QVERIFY(sheet.model.didStartTimeout());
        // Holds because appear() processes events for far less than 250 ms. A shorter timeout
        // could end before this line is reached.
        QVERIFY(!sheet.model.advancedTimeoutFired());
        QCOMPARE(sheet.model.statusText(), QString("Still collecting advanced stats…"));
        QVERIFY(sheet.fake.builds.isEmpty());

        QTRY_VERIFY(sheet.model.advancedTimeoutFired());
        QTRY_COMPARE(sheet.fake.builds.size(), 1);
        // The timer ends the wait without changing the data: the build gets a payload whose
        // advanced flag is still false.
        QVERIFY(!sheet.fake.payloads.first().advancedStatsLoaded);
        sheet.appear();  // shown again: the timer is not started over
        QVERIFY(sheet.model.advancedTimeoutFired());
    }

    void advancedResultsBeforeTheTimerBuildAtOnce() {
        Sheet sheet(advancedStillLoading());  // the real 10 s timer, which never fires here
        sheet.appear();
        QVERIFY(sheet.fake.builds.isEmpty());
        sheet.model.setPayload(completePayload());
        QCoreApplication::processEvents();
        QCOMPARE(sheet.fake.builds.size(), 1);
        // The build came from the payload's flag, not from the timer, which was still running.
        QVERIFY(!sheet.model.advancedTimeoutFired());
    }

    void baseStatsMissingWhenTheTimerFiresWaitsForThem() {
        Sheet sheet(withoutShareRows());
        sheet.model.setAdvancedTimeout(std::chrono::milliseconds(1));
        sheet.appear();
        QTRY_VERIFY(sheet.model.advancedTimeoutFired());
        QTest::qWait(10);
        QVERIFY(sheet.fake.builds.isEmpty());
        // Once the timer has fired, the text no longer mentions advanced statistics; what is
        // missing now is the base ones.
        QCOMPARE(sheet.model.statusText(), QString("Still collecting stats…"));
        QVERIFY(!sheet.model.canShare());

        sheet.model.setPayload(
            advancedStillLoading());  // base statistics arrive, advanced still loading
        QCoreApplication::processEvents();
        // The timer's end is remembered, so the base statistics are enough by themselves when they
        // arrive, although the advanced flag is still false.
        QCOMPARE(sheet.fake.builds.size(), 1);
        QCOMPARE(sheet.model.phase(), Phase::Building);
    }

    void closingDuringABuildLetsItFinishWithoutEffect() {
        // Declared outside the block, so the build can still be watched after the sheet and its
        // model are gone.
        QPointer<FakeBuild> build;
        {
            Sheet sheet(completePayload());
            sheet.appear();
            build = sheet.fake.last();
        }
        QVERIFY(build);  // not cancelled
        // Emitted when no model is left to hear it. The build still has to be deleted when it
        // ends, whoever started it, and that may take a turn of the event loop.
        emit build->failed("Failed to render image");
        QTRY_VERIFY(!build);  // and gone once it ends
    }

    // A closed sheet's build still running when the app quits goes then,
    // taking its pack folder with it.
    void quittingEndsABuildLeftRunning() {
        QPointer<FakeBuild> build;
        {
            Sheet sheet(completePayload());
            sheet.appear();
            build = sheet.fake.last();
        }
        QVERIFY(build);
        // Queued with a zero timer so that it arrives once exec() is running; a quit() called
        // before exec() would have no effect on it.
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        QCoreApplication::exec();
        QVERIFY(!build);
    }

    // The build has ended and its previews are decoding when the sheet goes:
    // nothing is left waiting for signals that have already come.
    void closingWhilePreviewsDecodeFreesTheBuild() {
        QTemporaryDir dir;
        // The pages live in a folder that outlasts the sheet, so decoding that is still under way
        // after the sheet closes finds its files.
        const QStringList files = writePages(dir, {"S-01-Cover.png", "S-02-Advanced.png"});
        QPointer<FakeBuild> build;
        {
            Sheet sheet(completePayload());
            sheet.appear();
            build = sheet.fake.last();
            // Emitted directly because succeed() would wait for decoding to end, and this test
            // needs the sheet to close before that.
            emit build->succeeded(files);
            QVERIFY(sheet.model.isExporting());
        }
        // The build has already sent its last signal, so no later one could set off the deletion;
        // one round of events has to be enough.
        QCoreApplication::processEvents();
        QVERIFY(!build);
    }

    void saveReplacesFilesAndLinksButNeverAFolder_data() {
        QTest::addColumn<QString>("inTheWay");  // what the folder holds at the second page's name
        QTest::addColumn<bool>("saved");
        QTest::newRow("nothing") << "nothing" << true;
        QTest::newRow("an older file") << "file" << true;
        QTest::newRow("a symlink") << "symlink" << true;
        QTest::newRow("a dangling symlink") << "dangling" << true;
        QTest::newRow("a folder") << "folder" << false;
    }

    void saveReplacesFilesAndLinksButNeverAFolder() {
        QFETCH(QString, inTheWay);
        QFETCH(bool, saved);
        // Three folders: the pages' source, the place they are saved to, and one outside both that
        // holds the file a symlink points at.
        QTemporaryDir pack, chosen, elsewhere;
        const QStringList files =
            writePages(pack, {"S-01-Cover.png", "S-02-Advanced.png", "S-03-Haha.png"});
        const fs::path folder = chosen.path().toStdString();
        // The obstacle sits at the second of three pages, so the first shows what was saved before
        // it and the third shows whether the save went on.
        const fs::path second = folder / "S-02-Advanced.png";
        const fs::path linkTarget = fs::path(elsewhere.path().toStdString()) / "private.txt";
        writeFile(linkTarget, "keep me");
        if (inTheWay == "file")
            writeFile(second, "old");
        if (inTheWay == "symlink")
            fs::create_symlink(linkTarget, second);
        // The link's target does not exist. Writing through the link would create it, which the
        // check on "missing" below would notice.
        if (inTheWay == "dangling")
            fs::create_symlink(folder / "missing", second);
        if (inTheWay == "folder") {
            fs::create_directory(second);
            // A file inside makes the folder non-empty, and finding it intact later shows that its
            // contents were left alone.
            writeFile(second / "inside.txt", "x");
        }

        const QString error = savePackFiles(files, chosen.path());

        // A null string means success, so savePackFiles must return null and not merely an empty
        // text when it has saved the pages.
        QCOMPARE(error.isNull(), saved);
        QCOMPARE(readFile(linkTarget), std::string("keep me"));  // never written through
        QVERIFY(!fs::exists(folder / "missing"));
        QCOMPARE(readFile(folder / "S-01-Cover.png"), readFile(files[0].toStdString()));
        if (saved) {
            // symlink_status looks at the entry itself; plain status would follow a link and
            // report a regular file even if the link were still there.
            QVERIFY(fs::is_regular_file(fs::symlink_status(second)));
            QCOMPARE(readFile(second), readFile(files[1].toStdString()));
            QVERIFY(fs::exists(folder / "S-03-Haha.png"));
        } else {
            QCOMPARE(
                error,
                QString(
                    "Couldn’t replace “S-02-Advanced.png”: a folder of that name is in the way."));
            QCOMPARE(readFile(second / "inside.txt"), std::string("x"));
            QVERIFY(!fs::exists(folder / "S-03-Haha.png"));  // the first failure stops the save
        }
        // Nothing but the pages is left behind.
        int entries = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++entries;
        // Three pages after a full save. With the folder in the way there are two entries, the
        // first page and the folder itself, so a leftover temporary file would show in either
        // case.
        QCOMPARE(entries, saved ? 3 : 2);
    }

    void saveFromTheSheet() {
        Sheet sheet(completePayload());
        QTemporaryDir pack, chosen;
        const QStringList files = writePages(pack, {"S-01-Cover.png", "S-02-Advanced.png"});
        sheet.model.saveTo(QUrl::fromLocalFile(chosen.path()));  // nothing built yet: does nothing
        QVERIFY(!QFile::exists(chosen.filePath("S-01-Cover.png")));

        sheet.appear();
        sheet.succeed(files);
        // A folder with the second page's name makes the first save fail after the cover has been
        // written.
        QDir(chosen.path()).mkdir("S-02-Advanced.png");
        sheet.model.saveTo(QUrl::fromLocalFile(chosen.path()));
        QVERIFY(sheet.model.lastError().startsWith("Couldn’t replace “S-02-Advanced.png”"));
        QDir(chosen.path()).rmdir("S-02-Advanced.png");
        // The cover is already there from the failed attempt, so this save also replaces a file.
        sheet.model.saveTo(QUrl::fromLocalFile(chosen.path()));
        QVERIFY(!sheet.model.hasLastError());  // the next try clears the stale error
        sheet.model.saveTo(QUrl::fromLocalFile(chosen.path()));  // twice into the same folder
        QVERIFY(QFile::exists(chosen.filePath("S-02-Advanced.png")));
        QCOMPARE(sheet.model.statusText(), "Saved 2 pages to " + chosen.path() + ".");
    }

    // What a save would replace, so the sheet can ask first: files and links
    // of the pages' names, never other files.
    void namesAlreadyInTheFolder() {
        Sheet sheet(completePayload());
        QTemporaryDir pack, chosen;
        const QStringList files =
            writePages(pack, {"S-01-Cover.png", "S-02-Advanced.png", "S-03-Haha.png"});
        sheet.appear();
        sheet.succeed(files);
        const fs::path folder = chosen.path().toStdString();
        // An empty list means nothing would be replaced, and the sheet has nothing to ask about.
        QCOMPARE(sheet.model.namesAlreadyIn(QUrl::fromLocalFile(chosen.path())), QStringList());
        writeFile(folder / "S-03-Haha.png", "old");
        writeFile(folder / "Other.png", "mine");
        // The link points nowhere, so a check that follows links would call the name free. It
        // still has to be listed, because a save would replace the link.
        fs::create_symlink(folder / "missing", folder / "S-01-Cover.png");
        QCOMPARE(sheet.model.namesAlreadyIn(QUrl::fromLocalFile(chosen.path())),
                 (QStringList{"S-01-Cover.png", "S-03-Haha.png"}));
    }

    void shareMenuRunsProgramsWithArgumentLists() {
        Sheet sheet(completePayload());
        QList<QStringList> launched;
        // The launcher captures this by reference, so setting it to false later makes the next
        // start fail without installing another launcher.
        bool launchWorks = true;
        ProcessFailure lastFailure;
        // Replaces the quiet launcher that Sheet installed; the model uses whichever was set last.
        sheet.model.setProcessLauncher([&](const QString& program, const QStringList& arguments,
                                           const ProcessFailure& onFailure) {
            launched.append(QStringList{program} + arguments);
            // Kept so the test can report a failure later, the way a program that started and then
            // ended badly would.
            lastFailure = onFailure;
            return launchWorks;
        });
        QTemporaryDir pack;
        // A title that a shell would run stays one argument.
        const QStringList files =
            writePages(pack, {"$(touch x); rm -01-Cover.png", "S-02-Advanced.png"});
        sheet.model.openPackFolder();
        QVERIFY(launched.isEmpty());  // nothing to share yet
        sheet.appear();
        sheet.succeed(files);

        sheet.model.openPackFolder();
        // The model is given only the files and opens the folder they are in, passed as one
        // argument of its own.
        QCOMPARE(launched.last(), (QStringList{"xdg-open", pack.path()}));
        // Mail is checked only where the model offers it, so the test also passes on a machine
        // where it does not.
        if (sheet.model.canAttachToEmail()) {
            sheet.model.attachToEmail();
            QCOMPARE(launched.last(),
                     (QStringList{"xdg-email", "--attach", files[0], "--attach", files[1]}));
        }
        QVERIFY(!sheet.model.hasLastError());
        // Started, then failed: no program for the folder or for e-mail.
        sheet.model.openPackFolder();
        // Calls the callback of the launch just made. The start itself had succeeded, so this
        // error reaches the model after openPackFolder() has returned.
        lastFailure("xdg-open: no method available for opening '" + pack.path() + "'");
        // A sentence first, the tool's own words below it.
        QCOMPARE(sheet.model.lastError(),
                 QString("Couldn’t open the pack folder. No program on this computer is set up to "
                         "open folders. Install a file manager, or use Copy File Paths."));
        QCOMPARE(sheet.model.lastErrorDetail(),
                 "xdg-open: no method available for opening '" + pack.path() + "'");
        sheet.model.copyFilePaths();  // the next action clears the stale error
        QVERIFY(!sheet.model.hasLastError());
        sheet.model.attachToEmail();
        if (sheet.model.canAttachToEmail()) {
            lastFailure("xdg-email ended with status 3");
            QCOMPARE(sheet.model.lastError(),
                     QString("Couldn’t attach the pages to an e-mail. No e-mail program on this "
                             "computer could take the pages. Save them instead and attach them "
                             "by hand."));
            QCOMPARE(sheet.model.lastErrorDetail(), QString("xdg-email ended with status 3"));
        }
        launchWorks = false;
        sheet.model.openPackFolder();
        // A program that does not start at all gets a shorter message than one that started and
        // failed.
        QCOMPARE(sheet.model.lastError(), QString("Couldn’t start xdg-open."));

        sheet.model.copyFilePaths();
        const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
        QVERIFY(copied);
        // The clipboard holds the same files in two forms: plain paths, one a line, for pasting as
        // text, and file URLs for programs that accept files.
        QCOMPARE(copied->text(), files.join('\n'));
        QCOMPARE(copied->urls(),
                 (QList<QUrl>{QUrl::fromLocalFile(files[0]), QUrl::fromLocalFile(files[1])}));
    }

    // The launcher the sheet uses: a program's failure comes back as its last
    // line on standard error, else its exit status; success says nothing.
    void theLauncherReportsHowAProgramEnded_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("reason");  // empty: no failure reported
        // Standard error ends with a blank line here, so the reason must be the last line that has
        // text, not simply the last one.
        QTest::newRow("no handler")
            << "echo first >&2; echo 'no method available' >&2; echo >&2; exit 3"
            << "no method available";
        QTest::newRow("silent failure") << "exit 4"
                                        << "sh ended with status 4";
        // Writes to standard error but exits with 0, so output alone must not count as a failure.
        QTest::newRow("success") << "echo fine >&2"
                                 << "";
    }
    void theLauncherReportsHowAProgramEnded() {
        QFETCH(QString, script);
        QFETCH(QString, reason);
        QStringList reasons;
        const auto collect = [&reasons](const QString& text) { reasons << text; };
        const ProcessLauncher launch = watchedProcessLauncher();
        QVERIFY(launch("sh", {"-c", script}, collect));
        // Ends after the script: once it is heard of, so is the script.
        QVERIFY(launch("sh", {"-c", "sleep 0.3; exit 9"}, collect));
        QTRY_VERIFY(reasons.contains("sh ended with status 9"));
        // The second program's report comes last, so the script's own reason, if it has one, goes
        // in front. Comparing whole lists also catches a report after a success or a failure
        // reported twice.
        QStringList expected{"sh ended with status 9"};
        if (!reason.isEmpty())
            expected.prepend(reason);
        QCOMPARE(reasons, expected);
        // A program that cannot be started is reported through the return value, so the callback
        // can be left empty here.
        QVERIFY(!launch("/nonexistent/xdg-open", {}, {}));
    }
};

// QTEST_MAIN creates the application object that the event loop and the clipboard in these tests
// depend on.
QTEST_MAIN(ShareSheetTest)
#include "share_sheet_test.moc"
