// The story pages as drawn: pixel probes that show each page type is really
// drawn (white page, accent header, colour emoji, the crown on first rows
// only), the pack job's progress, files and failures, and the page texts.
#include <QImage>
#include <QImageReader>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <filesystem>
#include <memory>

#include "errors/domain_error.h"
#include "story_card.h"
#include "story_format.h"
#include "story_pack_render_job.h"
#include "story_page_renderer.h"
#include "storypack/story_pack_config.h"
#include "ui_fonts.h"

using namespace vibeloom;
using namespace vibeloom::app;
using storypack::StoryPageType;

namespace {

// Every probe rectangle and pixel position in the page tests is an absolute coordinate on a page
// of this size, so changing it means measuring all of them again.
const QSize kStorySize(1080, 1920);

// The margin below 255 lets slight rounding pass, while any visible tint or text edge fails.
bool isWhite(QRgb pixel) {
    return qRed(pixel) > 250 && qGreen(pixel) > 250 && qBlue(pixel) > 250;
}
// The low red limit keeps white out and the high blue limit keeps black out. Blended glyph edges
// on white drop out as their red rises, so mostly solid strokes count.
bool isAccentBlue(QRgb pixel) {
    return qBlue(pixel) > 200 && qRed(pixel) < 80 && qGreen(pixel) < 170;
}
// The blue limit is what separates gold from the white page, which passes the red and green tests.
bool isCrownGold(QRgb pixel) {
    return qRed(pixel) > 200 && qGreen(pixel) > 140 && qBlue(pixel) < 110;
}
// Measures the spread between the strongest and weakest channel. White, grey and black give about
// 0, so a glyph drawn as a black outline never counts, while pure red gives 255.
bool isColourful(QRgb pixel) {
    const int high = std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)});
    const int low = std::min({qRed(pixel), qGreen(pixel), qBlue(pixel)});
    return high - low > 120;
}

// Takes a plain function pointer, so only free functions and lambdas without captures can be
// passed as the test.
int countIn(const QImage& image, QRect area, bool (*test)(QRgb)) {
    int count = 0;
    // Clipping keeps image.pixel() inside the image; an area wholly outside becomes empty and
    // counts 0. The loops use <= because QRect's right() and bottom() are the last column and row
    // inside it.
    area = area.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) count += test(image.pixel(x, y));
    return count;
}

// Vertical bands (runs of rows) holding at least one matching pixel.
QList<QPair<int, int>> bandsIn(const QImage& image, QRect area, bool (*test)(QRgb)) {
    // Each pair is the first and last matching row, both inclusive. Unlike countIn, the area is
    // not clipped here, so callers must pass one that lies inside the image.
    QList<QPair<int, int>> bands;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        bool hit = false;
        // One match settles the row, so the scan stops there.
        for (int x = area.left(); x <= area.right() && !hit; ++x) hit = test(image.pixel(x, y));
        if (!hit)
            continue;
        // A gap of one row is bridged: with a band ending at row 10, a hit at row 12 extends it,
        // but a hit at row 13 starts a new band. This keeps a shape with a thin break from
        // counting twice.
        if (!bands.isEmpty() && bands.last().second >= y - 2)
            bands.last().second = y;
        else
            bands.append({y, y});
    }
    return bands;
}

// The first number falls by one per row, from 30 for "Member 1" to 19 for "Member 12", so the rows
// are already in descending order without ties. A count above 31 would make it negative.
std::vector<RatioRow> plainRows(int count, ReactionKind kind) {
    std::vector<RatioRow> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back(makeRatioRow("Member " + std::to_string(i + 1), 30 - i, 100,
                                    std::string(reaction_kind::emoji(kind)) + " given"));
    return rows;
}

// Baseline data, returned by value so that each test can change its own copy. The pack tests
// depend on it too: the chat title is the prefix of the file names they expect.
SharePackPayload samplePayload() {
    SharePackPayload payload;
    payload.chatTitle = "Weekend Crew";
    payload.totalMessages = 1234567;
    payload.totalReactions = 4321;
    payload.messageShare = {makeShareRow("Ann", 600, 0.5), makeShareRow("Bo", 150, 0.125),
                            makeShareRow("Tiny", 5, 0.004)};
    // Every kind gets rows in both rankings, so any reaction page has two filled cards unless a
    // test empties one.
    for (ReactionKind kind : storypack::kinds) {
        payload.givenRatiosByKind[kind] = plainRows(12, kind);
        payload.receivedRatiosByKind[kind] = plainRows(10, kind);
    }
    payload.premiumStats = {PremiumStat::make(PremiumStat::Kind::reactionKing, "Ann", 2)};
    payload.advancedStatsLoaded = true;
    return payload;
}

// Picks a page out of the real page plan rather than building one by hand. The kind matters only
// for reaction pages. If nothing matches, a default-made page comes back without any error, and
// the caller's pixel checks are left to notice.
StoryPage pageOfType(const SharePackPayload& payload, StoryPageType type,
                     ReactionKind kind = ReactionKind::loved) {
    for (const StoryPage& page : storypack::makePagePlan(payload, storypack::kinds)) {
        if (page.type == type && (type != StoryPageType::reaction || page.kind == kind))
            return page;
    }
    return {};
}

// layOut() has to come before render(), which takes no page of its own. Passing the renderer in
// lets a test draw several pages with the same one.
QImage draw(StoryPageRenderer& renderer, const StoryPage& page) {
    renderer.layOut(page);
    return renderer.render();
}

QImage draw(const StoryPage& page) {
    StoryPageRenderer renderer(kStorySize);
    return draw(renderer, page);
}

}  // namespace

// Qt Test finds the private slots through the meta-object and runs each as a test, except
// initTestCase(), which runs once first, and texts_data(), which supplies the rows for texts(). A
// new test only needs to be another private slot.
class StoryPagesTest : public QObject {
    Q_OBJECT

  private slots:
    // Runs before any test creates a window or a renderer, so all drawing below shares the same
    // scene graph backend and font.
    void initTestCase() {
        useSoftwareSceneGraph();
        applyUiFont();
    }

    void coverIsWhiteWithAnAccentHeader() {
        const QImage image = draw(pageOfType(samplePayload(), StoryPageType::cover));
        QCOMPARE(image.size(), kStorySize);
        // The three probes sit 4 pixels in from the edges: the last column is 1079 and the last
        // row 1919, so 1075 and 1915 mirror the 4 at the top left.
        QVERIFY(isWhite(image.pixel(4, 4)));
        QVERIFY(isWhite(image.pixel(1075, 4)));
        QVERIFY(isWhite(image.pixel(4, 1915)));
        // Bolt and brand address, top left, in the accent colour.
        QVERIFY(countIn(image, QRect(64, 60, 300, 60), isAccentBlue) > 200);
        // Shares are accent-coloured at the right of the main characters card.
        QVERIFY(countIn(image, QRect(880, 500, 140, 400), isAccentBlue) > 100);
    }

    void reactionPageHasColourEmojiAndACrownOnFirstRowsOnly() {
        const SharePackPayload payload = samplePayload();
        // The same renderer draws both pages of this test, so the second draw also covers calling
        // layOut() again on a renderer already used.
        StoryPageRenderer renderer(kStorySize);
        const QImage image =
            draw(renderer, pageOfType(payload, StoryPageType::reaction, ReactionKind::loved));
        QVERIFY(isWhite(image.pixel(4, 4)));
        // The ❤️ beside the page title is drawn in colour, not as a black outline.
        QVERIFY(countIn(image, QRect(55, 50, 100, 100), isColourful) > 300);
        // Crowns sit right of the names; one band per ranking card.
        const auto crowns = bandsIn(image, QRect(128, 150, 800, 1700), isCrownGold);
        // A crown on any further row would form a band of its own and raise the count above two.
        QCOMPARE(crowns.size(), 2);
        // The distance shows that the two crowns belong to different cards, not to neighbouring
        // rows of one ranking.
        QVERIFY(crowns[1].first - crowns[0].first > 400);

        // ‼️ is in the UI font too; it must still come out in colour.
        const QImage emphasized =
            draw(renderer, pageOfType(payload, StoryPageType::reaction, ReactionKind::emphasized));
        QVERIFY(countIn(emphasized, QRect(55, 50, 100, 100), isColourful) > 300);
    }

    void emptyRankingsShowNoCrown() {
        SharePackPayload payload = samplePayload();
        // One ranking is empty and the other has a single row, so exactly one crown is due. A
        // crown drawn for the empty card would make a second band.
        payload.givenRatiosByKind[ReactionKind::loved] = {};
        payload.receivedRatiosByKind[ReactionKind::loved] = plainRows(1, ReactionKind::loved);
        const QImage image = draw(pageOfType(payload, StoryPageType::reaction));
        QCOMPARE(bandsIn(image, QRect(128, 150, 800, 1700), isCrownGold).size(), 1);
    }

    void advancedPageHasNoBadge() {
        const QImage image = draw(pageOfType(samplePayload(), StoryPageType::advanced));
        QCOMPARE(image.size(), kStorySize);
        QVERIFY(countIn(image, QRect(60, 50, 100, 100), isColourful) > 200);  // ✨
        // The strip covers the bottom right corner, columns 800 to 1079 and rows 1860 to 1919, and
        // must be entirely white here. The cover is probed in the same place below, since a zero
        // count proves something only if the strip is where a badge would appear.
        QCOMPARE(countIn(image, QRect(800, 1860, 280, 60), [](QRgb p) { return !isWhite(p); }), 0);
        const QImage cover = draw(pageOfType(samplePayload(), StoryPageType::cover));
        QVERIFY(countIn(cover, QRect(800, 1860, 280, 60), [](QRgb p) { return !isWhite(p); }) > 0);
    }

    void encodingNothingIsError9002() {
        // QFAIL is reached only if nothing is thrown. Both the number and the text are compared,
        // so changing either one breaks this test.
        try {
            encodePNG(QImage());
            QFAIL("expected DomainError 9002");
        } catch (const DomainError& error) {
            QCOMPARE(error.numericCode(), 9002);
            QCOMPARE(QString::fromStdString(error.message()),
                     QStringLiteral("Failed to encode PNG"));
        }
    }

    // A card draws its image once, so every change must draw it again.
    void aCardIsDrawnAgainWhenItChanges() {
        QQuickWindow window;
        window.setColor(Qt::white);
        window.resize(200, 200);
        StoryCard card(window.contentItem());
        card.setProperty("borderWidth", 0);
        card.setProperty("color", QColor(Qt::red));
        card.setSize(QSizeF(100, 100));
        window.show();
        // The window has to be on screen before its contents are grabbed and compared.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.grabWindow().pixelColor(50, 50), QColor(Qt::red));

        // The first grab has already made the card draw itself, so this one shows blue only if the
        // colour change led to a new drawing.
        card.setProperty("color", QColor(Qt::blue));
        QCOMPARE(window.grabWindow().pixelColor(50, 50), QColor(Qt::blue));
        // Pixel (150, 150) lies outside the old 100 by 100 card and inside the new one, so it is
        // blue only after a redraw at the new size. Pixel (190, 190) lies beyond 180 and must
        // still show the window's white.
        card.setSize(QSizeF(180, 180));
        const QImage grown = window.grabWindow();
        QCOMPARE(grown.pixelColor(150, 150), QColor(Qt::blue));
        QCOMPARE(grown.pixelColor(190, 190), QColor(Qt::white));
    }

    void renderPagePNGEncodesTheFullPage() {
        const QByteArray png =
            renderPagePNG(pageOfType(samplePayload(), StoryPageType::cover), kStorySize);
        // The escape ends after 89 because P is not a hex digit, so this compares four bytes:
        // 0x89, P, N, G.
        QVERIFY(png.startsWith("\x89PNG"));
        // Decoding the bytes again shows that the data is a readable image of full size, not just
        // a correct signature.
        QCOMPARE(QImage::fromData(png, "PNG").size(), kStorySize);
    }

    // The period's label is one more line of secondary text under the title;
    // all time draws none.
    void coverNamesItsPeriodUnderTheTitle() {
        // Accepts neutral greys with red from 91 to 114. Edges of darker text can fall in that
        // range too, which is why the test compares the band counts of two images instead of
        // expecting a fixed number.
        auto isSecondaryGrey = [](QRgb p) {
            return std::abs(qRed(p) - qGreen(p)) < 4 && std::abs(qGreen(p) - qBlue(p)) < 4 &&
                   qRed(p) > 90 && qRed(p) < 115;
        };
        SharePackPayload payload = samplePayload();
        const QImage allTime = draw(pageOfType(payload, StoryPageType::cover));
        payload.period.kind = StatsPeriod::Kind::year;
        payload.period.year = 2026;
        const QImage year = draw(pageOfType(payload, StoryPageType::cover));
        const QRect belowHeader(64, 150, 500, 700);
        const auto allTimeBands = bandsIn(allTime, belowHeader, isSecondaryGrey);
        const auto yearBands = bandsIn(year, belowHeader, isSecondaryGrey);
        QCOMPARE(yearBands.size(), allTimeBands.size() + 1);
        // Everything under the title moves down by the new line.
        QVERIFY(yearBands.last().first > allTimeBands.last().first);
    }

    // Pages are left to right in every script: a Hebrew member's name starts
    // at the card's left margin, its percentage stays at the right, and a
    // title that starts with a Hebrew name starts at the page's left margin.
    void rightToLeftNamesKeepTheLeftToRightLayout() {
        auto isPrimaryText = [](QRgb p) { return qRed(p) < 80 && qGreen(p) < 80 && qBlue(p) < 80; };
        // Scans column by column, so the first hit has the smallest x. It returns -1 when nothing
        // matches, which fails the lower bounds checked below.
        auto leftmost = [](const QImage& image, QRect area, bool (*test)(QRgb)) {
            for (int x = area.left(); x <= area.right(); ++x)
                for (int y = area.top(); y <= area.bottom(); ++y)
                    if (test(image.pixel(x, y)))
                        return x;
            return -1;
        };
        SharePackPayload payload = samplePayload();
        payload.chatTitle = "\u05D3\u05D5\u05D3, Ann, Bo";
        // U+2068 and U+2069 isolate the Hebrew name, so it does not decide the direction of the
        // whole title; the first strong letter outside the isolate is the A of "Ann".
        payload.displayTitle = "\u2068\u05D3\u05D5\u05D3\u2069, Ann, Bo";
        payload.messageShare = {makeShareRow("\u05D3\u05D5\u05D3 \u05DB\u05D4\u05DF", 600, 0.5),
                                makeShareRow("Ann", 150, 0.125)};
        const QImage image = draw(pageOfType(payload, StoryPageType::cover));

        const int titleStart = leftmost(image, QRect(40, 120, 1000, 100), isPrimaryText);
        // The 24 pixels of slack allow for the blank space at the side of the first glyph. A
        // right-aligned title would start much further right.
        QVERIFY2(titleStart >= 64 && titleStart < 64 + 24, qPrintable(QString::number(titleStart)));

        // The first share row is where the first accent-coloured percentage is.
        const auto shares = bandsIn(image, QRect(880, 400, 140, 1000), isAccentBlue);
        QVERIFY(!shares.isEmpty());
        // The rows of the first percentage give the height range in which to look for the name.
        // The area starts at x 40, left of the expected 84, so a name placed too far left is
        // caught as well.
        const QRect firstRow(40, shares[0].first, 800, shares[0].second - shares[0].first + 1);
        const int nameStart = leftmost(image, firstRow, isPrimaryText);
        QVERIFY2(nameStart >= 84 && nameStart < 84 + 24, qPrintable(QString::number(nameStart)));
    }

    void texts_data() {
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("expected");
        // Percentages are whole numbers without the sign, and halves round up: 0.125 is 12.5 and
        // gives 13, and 0.005 is 0.5 and gives 1.
        QTest::newRow("13%") << StoryFormat::percent(0.125) << "13";
        QTest::newRow("50%") << StoryFormat::percent(0.5) << "50";
        QTest::newRow("half a percent") << StoryFormat::percent(0.005) << "1";
        QTest::newRow("ratio") << StoryFormat::ratio(2.0 / 3) << "0.67";
        QTest::newRow("ratio zero") << StoryFormat::ratio(0) << "0.00";
        // The selector stays inside the span with its emoji, and the rest of the text is escaped,
        // so a tag typed into a name is shown as text.
        QTest::newRow("emoji with selector")
            << StoryFormat::markup("\u203C\uFE0F <b>")
            << "<span style=\"font-family:'Noto Color Emoji'\">\u203C\uFE0F</span> &lt;b&gt;";
        QTest::newRow("emoji without selector")
            << StoryFormat::markup("\U0001F602 given") << "\U0001F602 given";
    }
    void texts() {
        QFETCH(QString, actual);
        QFETCH(QString, expected);
        QCOMPARE(actual, expected);
    }

    void onlyEmojiTheUiFontAlsoHasNeedRichText() {
        // The selector alone does not decide: the heart has one and needs no markup, and neither
        // does a selector with no character before it.
        QVERIFY(StoryFormat::needsEmojiMarkup(QStringLiteral("\u203C\uFE0F Given per message")));
        QVERIFY(!StoryFormat::needsEmojiMarkup(QStringLiteral("\u2764\uFE0F given")));
        QVERIFY(!StoryFormat::needsEmojiMarkup(QStringLiteral("\U0001F602 given")));
        QVERIFY(!StoryFormat::needsEmojiMarkup(QStringLiteral("\uFE0F alone")));
    }

    void totalsAndDateFollowTheEnvironmentsLocale() {
        const QByteArray saved = qgetenv("LC_ALL");
        qputenv("LC_ALL", "de_DE.UTF-8");
        // Both totals are formatted in one process with only LC_ALL changed in between, so the
        // locale must be looked up at each call and not kept from the first.
        const QString german = StoryFormat::groupedInteger(1234567);
        const QString germanDate = StoryFormat::today();
        qputenv("LC_ALL", "C");
        const QString plain = StoryFormat::groupedInteger(1234567);
        // Put back before the comparisons, because a failing QCOMPARE returns from the test at
        // once and later tests would run under the changed locale.
        qputenv("LC_ALL", saved);
        QCOMPARE(german, QStringLiteral("1.234.567"));
        QCOMPARE(plain, QStringLiteral("1,234,567"));
        QVERIFY2(germanDate.contains(QString::number(QDate::currentDate().year())),
                 qPrintable(germanDate));
    }

    void packJobWritesEveryPageInOrder() {
        QTemporaryDir dir;
        StoryPackRenderJob job(samplePayload(), dir.path().toStdString());
        QSignalSpy progress(&job, &StoryPackRenderJob::progress);
        QSignalSpy succeeded(&job, &StoryPackRenderJob::succeeded);
        QSignalSpy failed(&job, &StoryPackRenderJob::failed);
        job.start();
        // wait() counts only signals that arrive while it is waiting, so this relies on start()
        // returning before the job has finished.
        QVERIFY(succeeded.wait(60000));
        QCOMPARE(failed.size(), 0);
        QStringList texts;
        for (const auto& call : progress) texts << call.at(0).toString();
        // Eight pages give eight "Rendering" texts, and the closing "Done." makes nine.
        QCOMPARE(texts.size(), 9);
        QCOMPARE(texts.first(), QStringLiteral("Rendering 1/8: cover\u2026"));
        QCOMPARE(texts.last(), QStringLiteral("Done."));
        const QStringList paths = succeeded.first().at(0).toStringList();
        QCOMPARE(paths.size(), 8);
        QCOMPARE(paths.first(), dir.filePath(QStringLiteral("Weekend Crew-01-Cover.png")));
        QCOMPARE(paths.last(), dir.filePath(QStringLiteral("Weekend Crew-08-Dislike.png")));
        for (const QString& path : paths) QCOMPARE(QImageReader(path).size(), kStorySize);
    }

    void packJobMakesItsOwnFolderWhenGivenNone() {
        QTemporaryDir tmp;
        const QByteArray saved = qgetenv("TMPDIR");
        qputenv("TMPDIR", tmp.path().toUtf8());
        StoryPackRenderJob job(samplePayload());
        QSignalSpy succeeded(&job, &StoryPackRenderJob::succeeded);
        job.start();
        // The result is kept instead of verified here, so that TMPDIR is restored even when the
        // job fails or times out.
        const bool done = succeeded.wait(60000);
        qputenv("TMPDIR", saved);
        QVERIFY(done);
        // In the permission check on these paths, the mask 0x0777 keeps the user, group and other
        // digits of Qt's flags and drops the separate owner digit. What remains must be exactly
        // read and write for the user, 0x0600.
        const QStringList pages = succeeded.first().at(0).toStringList();
        QVERIFY2(pages.first().startsWith(tmp.path() + QStringLiteral("/VibeloomStoryPack-")),
                 qPrintable(pages.first()));
        // Member names are in the file names: only the owner may read them.
        for (const QString& page : pages)
            QCOMPARE(QFileInfo(page).permissions() & 0x0777, QFile::ReadUser | QFile::WriteUser);
    }

    // A folder the job made goes with the job, built or not; one it was
    // given stays.
    void packJobRemovesOnlyTheFolderItMade() {
        QTemporaryDir tmp, given;
        const QByteArray saved = qgetenv("TMPDIR");
        qputenv("TMPDIR", tmp.path().toUtf8());
        // Lists the folders directly inside the temporary TMPDIR, which starts empty, so the count
        // is the number of folders made by jobs.
        auto packs = [&tmp] {
            return QDir(tmp.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        };
        {
            StoryPackRenderJob job(samplePayload());
            QSignalSpy succeeded(&job, &StoryPackRenderJob::succeeded);
            job.start();
            QVERIFY(succeeded.wait(60000));
            // The folder outlives the success signal and goes only with the job at the end of this
            // block, so whoever uses the paths must keep the job alive.
            QCOMPARE(packs().size(), 1);
        }
        QVERIFY(packs().isEmpty());
        {
            StoryPackRenderJob job(samplePayload());
            QSignalSpy progress(&job, &StoryPackRenderJob::progress);
            job.start();
            QVERIFY(progress.wait(60000));  // under way
            // Polls instead of checking once, because the folder need not exist yet when the first
            // progress text arrives. The job is then destroyed while still unfinished.
            QTRY_COMPARE(packs().size(), 1);
        }
        QVERIFY(packs().isEmpty());
        {
            StoryPackRenderJob job(samplePayload(), given.path().toStdString());
            QSignalSpy succeeded(&job, &StoryPackRenderJob::succeeded);
            job.start();
            QVERIFY(succeeded.wait(60000));
        }
        qputenv("TMPDIR", saved);
        // Checked after the job is gone: all eight pages are still in the folder it was given.
        QCOMPARE(QDir(given.path()).entryList(QDir::Files).size(), 8);
    }

    void packJobStopsAtTheFirstFailureAndKeepsEarlierPages() {
        QTemporaryDir dir;
        // A directory with the third page's file name makes that write fail, after two pages that
        // can succeed.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Weekend Crew-03-Haha.png")));
        // Held by pointer so that the job can be destroyed in the middle of the test; the spies
        // keep what they recorded.
        auto job = std::make_unique<StoryPackRenderJob>(samplePayload(), dir.path().toStdString());
        QSignalSpy succeeded(job.get(), &StoryPackRenderJob::succeeded);
        QSignalSpy failed(job.get(), &StoryPackRenderJob::failed);
        job->start();
        QVERIFY(failed.wait(60000));
        job.reset();  // waits for every write it queued
        QCOMPARE(succeeded.size(), 0);
        QVERIFY2(failed.first().at(0).toString().contains(
                     QStringLiteral("a folder of that name is in the way")),
                 qPrintable(failed.first().at(0).toString()));
        // Pages queued behind the failed one are not written, and nothing hidden stays.
        const QStringList entries =
            QDir(dir.path())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        // The hidden and system filters make a leftover temporary file show up as an extra entry.
        // The listing is sorted by name, which matches page order because the numbers have two
        // digits.
        QCOMPARE(entries, (QStringList{QStringLiteral("Weekend Crew-01-Cover.png"),
                                       QStringLiteral("Weekend Crew-02-Advanced.png"),
                                       QStringLiteral("Weekend Crew-03-Haha.png")}));
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("Weekend Crew-01-Cover.png"))).isFile());
        // The folder in the way must still be a folder, neither replaced nor removed by the job.
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("Weekend Crew-03-Haha.png"))).isDir());
    }
};

QTEST_MAIN(StoryPagesTest)
#include "story_pages_test.moc"
