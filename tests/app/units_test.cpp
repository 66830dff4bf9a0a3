// The app's small rules, each as a table: command line, nudge and contacts
// button, row texts, preferences, database choice, look.
#include <QtQml/QQmlExtensionPlugin>
#include <QtTest>
#include <vector>

#include "app_test_support.h"
#include "contacts/contacts_nudge.h"
#include "detail/stat_rows_for_qml.h"
#include "errors/domain_error.h"
#include "platform/color_scheme_watcher.h"
#include "platform/preferences.h"
#include "shell/app_appearance.h"
#include "shell/app_options.h"
#include "shell/background_task.h"
#include "shell/continuous_rectangle.h"
#include "shell/icon_image_provider.h"
#include "stats/reaction_kind.h"
#include "store/messages_store.h"

// Checks the app's small functions and classes directly, without opening a window. Most checks are
// tables: a slot whose name ends in _data adds the rows, and QTest runs the slot of the same name
// without that ending once per row, which fetches its columns by name. Checks that need steps in
// order, such as writing and rereading preferences, are single slots. The slots share no members,
// so each can run alone, and those that use settings take the file from an AppTestEnvironment of
// their own.
Q_IMPORT_QML_PLUGIN(VibeloomPlugin)

using namespace vibeloom;
using namespace vibeloom::app;

class UnitsTest : public QObject {
    Q_OBJECT

private slots:
    // The database column is compared only in accepted rows, so the empty text in rejected rows is
    // a filler. In the first row it counts: no arguments are accepted and leave the database
    // unset.
    void commandLine_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("database");
        QTest::newRow("no flag") << QStringList{} << true << "";
        QTest::newRow("flag and path") << QStringList{"--messages-db", "/tmp/a b/chat.db"} << true << "/tmp/a b/chat.db";
        QTest::newRow("flag=path") << QStringList{"--messages-db=/x/chat.db"} << true << "/x/chat.db";
        QTest::newRow("flag without path") << QStringList{"--messages-db"} << false << "";
        QTest::newRow("empty path") << QStringList{"--messages-db="} << false << "";
        QTest::newRow("twice") << QStringList{"--messages-db", "/a", "--messages-db", "/b"} << false << "";
        QTest::newRow("other flag") << QStringList{"--verbose"} << false << "";
        QTest::newRow("lone path, as the desktop entry passes it") << QStringList{"/x/chat.db"} << true << "/x/chat.db";
        // A file URL is turned into a local path: the scheme goes and %20 becomes a space, giving
        // "/x/a b/chat.db".
        QTest::newRow("lone file URL") << QStringList{"file:///x/a%20b/chat.db"} << true << "/x/a b/chat.db";
        QTest::newRow("path and flag") << QStringList{"/a/chat.db", "--messages-db", "/b"} << false << "";
        QTest::newRow("two paths") << QStringList{"/a/chat.db", "/b/chat.db"} << false << "";
    }
    void commandLine() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, accepted);
        QFETCH(QString, database);
        // The program name goes first, as in a real argument list, so the rows hold only what
        // follows it.
        const auto parsed = parseAppOptions(QStringList{"vibeloom"} + arguments);
        QCOMPARE(parsed.options.has_value(), accepted);
        // The options may be read only when parsing succeeded; a rejected command line must
        // explain itself instead.
        if (accepted) QCOMPARE(parsed.options->messagesDatabase, database);
        else QVERIFY(!parsed.error.isEmpty());
    }

    // Asked before the toolkit starts, so it must work from the raw argv.
    void helpAndVersionNeedNoToolkit() {
        // Builds an argv from literals with the program name in front. No null pointer ends the
        // array, so the function under test has to stop at the count it is given.
        const auto ask = [](std::vector<const char*> args) {
            args.insert(args.begin(), "vibeloom");
            return informationRequested(static_cast<int>(args.size()), args.data());
        };
        // The answer is an optional text: set when help or version was asked for, empty when the
        // normal start should go on. The second call shows that the flag is also found after a
        // path.
        QVERIFY(ask({"--help"})->contains("--messages-db PATH"));
        QVERIFY(ask({"/x/chat.db", "-h"})->contains("--messages-db PATH"));
        QCOMPARE(*ask({"--version"}), QString("vibeloom " VIBELOOM_VERSION "\n"));
        QVERIFY(!ask({"--messages-db", "--help"}));  // a file named "--help"
        QVERIFY(!ask({"/x/chat.db"}));
    }

    // Starts one job whose receiver dies while the job is held back and one whose receiver lives.
    // The amounts added tell the callbacks apart: the first would add 1, the second adds 10 * 2,
    // so 20 means only the living receiver was served and 21 that both were.
    void handBackIsDroppedForAReceiverThatIsGone() {
        QThreadPool pool;
        apptest::Latch latch;
        int delivered = 0;
        auto gone = std::make_unique<QObject>();
        QObject kept;
        runInBackground(
            pool, gone.get(),
            [&latch] {
                // Holds this job on its worker thread until the test has destroyed the receiver;
                // without it the job could finish first and the case would not be tested.
                latch.wait();
                return 1;
            },
            [&delivered](const Outcome<int>&) { delivered += 1; });
        runInBackground(pool, &kept, [] { return 2; },
                        [&delivered](const Outcome<int>& outcome) { delivered += 10 * outcome.value.value_or(0); });
        // The order matters: the receiver goes before the latch opens, so the result is certain to
        // arrive after its death.
        gone.reset();
        latch.release();
        // Waiting for the pool ends the jobs, but not the delivery of their results. QTRY_COMPARE
        // keeps processing events until the sum is reached or its timeout passes.
        pool.waitForDone();
        QTRY_COMPARE(delivered, 20);
        // Gives a late, unwanted callback time to run; it would raise the sum to 21 and fail the
        // second comparison.
        QTest::qWait(20);
        QCOMPARE(delivered, 20);
    }

    void failuresBecomeTheirDescriptions() {
        // The explicit int return type is needed because a lambda that only throws would otherwise
        // return void. Only the message reaches the outcome, not the code 900.
        const auto domain = attempt([]() -> int { throw DomainError(900, "unable to open database file"); });
        QVERIFY(!domain.value);
        QCOMPARE(domain.error, QString("unable to open database file"));
        const auto plain = attempt([]() -> int { throw std::invalid_argument("limit out of range"); });
        QCOMPARE(plain.error, QString("limit out of range"));
        const auto fine = attempt([] { return 7; });
        QCOMPARE(fine.value.value_or(0), 7);
        // Success leaves the error null, which is stricter than empty: a QString built from ""
        // would fail here.
        QVERIFY(fine.error.isNull());
    }

    // The nudge shows when now has reached until and the status is not 3. An until of 0 lies
    // before any now in the table and so means never snoozed.
    void nudgeVisibility_data() {
        QTest::addColumn<double>("until");
        QTest::addColumn<double>("now");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("visible");
        QTest::newRow("never snoozed, not determined") << 0.0 << 1000.0 << 0 << true;
        QTest::newRow("never snoozed, denied") << 0.0 << 1000.0 << 2 << true;
        QTest::newRow("never snoozed, restricted") << 0.0 << 1000.0 << 1 << true;
        QTest::newRow("authorized") << 0.0 << 1000.0 << 3 << false;
        QTest::newRow("snoozed") << 1001.0 << 1000.0 << 2 << false;
        // The end of the snooze does not belong to it: with both at 1000 the nudge is back, while
        // 1001 against 1000 still hides it.
        QTest::newRow("snooze ends at the instant") << 1000.0 << 1000.0 << 2 << true;
        QTest::newRow("unknown status counts as not authorized") << 0.0 << 1000.0 << 7 << true;
    }
    void nudgeVisibility() {
        QFETCH(double, until);
        QFETCH(double, now);
        QFETCH(int, status);
        QFETCH(bool, visible);
        QCOMPARE(contacts_nudge::isVisible(until, now, ContactsAccess::Status(status)), visible);
    }

    // Only 0 asks for access and only 3 does nothing; 1, 2 and the unlisted 4 lead to the
    // settings. The tooltip differs from the banner text and changes only for 3.
    void contactsButtonTexts_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("banner");
        QTest::addColumn<QString>("tooltip");
        QTest::addColumn<int>("action");
        using A = contacts_nudge::ButtonAction;
        QTest::newRow("not determined") << 0 << "Enable" << "Enable Contacts" << int(A::RequestAccess);
        QTest::newRow("restricted") << 1 << "Open Contacts Settings" << "Enable Contacts" << int(A::OpenSettings);
        QTest::newRow("denied") << 2 << "Open Contacts Settings" << "Enable Contacts" << int(A::OpenSettings);
        QTest::newRow("authorized") << 3 << "Enabled" << "Contacts enabled" << int(A::Nothing);
        QTest::newRow("later value") << 4 << "Open Contacts Settings" << "Enable Contacts" << int(A::OpenSettings);
    }
    void contactsButtonTexts() {
        QFETCH(int, status);
        QFETCH(QString, banner);
        QFETCH(QString, tooltip);
        QFETCH(int, action);
        QCOMPARE(contacts_nudge::bannerButtonLabel(ContactsAccess::Status(status)), banner);
        QCOMPARE(contacts_nudge::toolbarTooltip(ContactsAccess::Status(status)), tooltip);
        QCOMPARE(int(contacts_nudge::buttonAction(ContactsAccess::Status(status))), action);
    }

    void shareRowTexts_data() {
        QTest::addColumn<double>("share");
        QTest::addColumn<qint64>("messages");
        QTest::addColumn<QString>("shareText");
        QTest::addColumn<QString>("messagesText");
        // 0.125 is exactly 12.5 percent in binary, so the row separates the two ways of rounding a
        // half: away from zero gives 13, to the even neighbour would give 12.
        QTest::newRow("half rounds away from zero") << 0.125 << qint64(125) << "13%" << "125 msgs";
        QTest::newRow("below one half percent") << 0.004 << qint64(4) << "0%" << "4 msgs";
        // The count is printed without group separators.
        QTest::newRow("everything") << 1.0 << qint64(1234567) << "100%" << "1234567 msgs";
    }
    void shareRowTexts() {
        QFETCH(double, share);
        QFETCH(qint64, messages);
        QFETCH(QString, shareText);
        QFETCH(QString, messagesText);
        const QVariantMap row = shareRowForQml(makeShareRow("Ada", messages, share));
        QCOMPARE(row.value("shareText").toString(), shareText);
        QCOMPARE(row.value("messagesText").toString(), messagesText);
    }

    void ratioRowTexts() {
        // 12 / 340 is 0.0353, shown with two decimals as 0.04. The reaction label is joined to the
        // numerator, the unit to the denominator.
        const QVariantMap row = ratioRowForQml(makeRatioRow("Ada", 12, 340, "😂 given"));
        QCOMPARE(row.value("ratioText").toString(), QString("0.04"));
        QCOMPARE(row.value("numeratorText").toString(), QString("12 😂 given"));
        QCOMPARE(row.value("denominatorText").toString(), QString("340 msgs"));
        // With no messages the ratio is shown as 0.00 instead of the infinity that 1 / 0 would
        // give.
        QCOMPARE(ratioRowForQml(makeRatioRow("Bo", 1, 0, "👍 received")).value("ratioText").toString(), QString("0.00"));
    }

    // Only one kind has data, and only on the given side. All six sections must still come back in
    // the fixed order, with empty lists where nothing was passed, so index 2 is Love whatever the
    // input holds.
    void kindSectionsFollowDisplayOrderAndFillGaps() {
        RatiosByKind given;
        given[ReactionKind::loved] = {makeRatioRow("Ada", 3, 30, "❤️ given")};
        const QVariantList sections = kindSectionsForQml(given, {});
        QStringList labels;
        for (const QVariant& section : sections) labels << section.toMap().value("label").toString();
        QCOMPARE(labels, (QStringList{"Haha", "Like", "Love", "Emphasize", "Question", "Dislike"}));
        const QVariantMap love = sections.at(2).toMap();
        // The heart must carry the variation selector U+FE0F, which asks for the emoji form;
        // U+2764 alone is a text character.
        QCOMPARE(love.value("emoji").toString(), QString::fromUtf8("\u2764\uFE0F"));
        QCOMPARE(love.value("given").toList().size(), 1);
        QCOMPARE(love.value("received").toList().size(), 0);
        QCOMPARE(sections.at(0).toMap().value("given").toList().size(), 0);
    }

    void preferencesRoundTripAndSanitise() {
        apptest::AppTestEnvironment environment;
        {
            // The inner block ends this object before the file is read again, so the values below
            // come through the file and not from the object that set them. An empty file gives 0
            // for both.
            Preferences preferences(environment.preferencesFile());
            QCOMPARE(preferences.contactsNudgeDismissedUntilEpoch(), 0.0);
            QCOMPARE(preferences.contactsAuthorizationStatus(), 0);
            preferences.setContactsNudgeDismissedUntilEpoch(1700000000.5);
            preferences.setContactsAuthorizationStatus(3);
        }
        Preferences reread(environment.preferencesFile());
        QCOMPARE(reread.contactsNudgeDismissedUntilEpoch(), 1700000000.5);
        QCOMPARE(reread.contactsAuthorizationStatus(), 3);
        // The temporary QSettings writes its change when it is destroyed at the end of the
        // statement, so the next line already reads it.
        QSettings(environment.preferencesFile(), QSettings::IniFormat).setValue("contactsAuthorizationStatus", 9);
        QCOMPARE(Preferences(environment.preferencesFile()).contactsAuthorizationStatus(), 2);
        // Text that is no number also becomes 2, like the out-of-range 9. A plain conversion to
        // int would give 0, the value of a setting that was never written.
        QSettings(environment.preferencesFile(), QSettings::IniFormat).setValue("contactsAuthorizationStatus", "x");
        QCOMPARE(Preferences(environment.preferencesFile()).contactsAuthorizationStatus(), 2);
    }

    // Walks up the order of precedence: the default path, then the saved one, then the one from
    // the command line. A choice made in the running app replaces even the flag, announces itself
    // once and is saved for later starts.
    void databaseChoiceOrder() {
        apptest::AppTestEnvironment environment;
        Preferences preferences(environment.preferencesFile());
        QCOMPARE(DatabaseLocation(&preferences, {}).path(), messagesDatabasePath());
        preferences.setMessagesDatabasePath("/chosen/chat.db");
        QCOMPARE(DatabaseLocation(&preferences, {}).pathText(), QString("/chosen/chat.db"));
        DatabaseLocation flagged(&preferences, "/flag/chat.db");
        QCOMPARE(flagged.pathText(), QString("/flag/chat.db"));
        // The spy has to be connected before choose(), or the signal would be missed.
        QSignalSpy changed(&flagged, &DatabaseLocation::pathChanged);
        flagged.choose(QUrl::fromLocalFile("/picked/chat.db"));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(flagged.pathText(), QString("/picked/chat.db"));
        QCOMPARE(preferences.messagesDatabasePath(), QString("/picked/chat.db"));
    }

    void continuousCornersStayInsideTheRect_data() {
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<qreal>("radius");
        QTest::newRow("card") << QRectF(0, 0, 300, 120) << qreal(14);
        // The radius exceeds half of either side (20 and 10), so it has to be limited for the path
        // to keep to the rectangle.
        QTest::newRow("radius larger than the shape") << QRectF(10, 10, 40, 20) << qreal(50);
        QTest::newRow("square corners") << QRectF(0, 0, 50, 50) << qreal(0);
    }
    void continuousCornersStayInsideTheRect() {
        QFETCH(QRectF, rect);
        QFETCH(qreal, radius);
        const QPainterPath path = continuousRoundedRect(rect, radius);
        const QRectF bounds = path.boundingRect();
        // Compares the edges in both directions: curves may neither bulge out of the rectangle nor
        // fall short of its sides.
        QVERIFY(qAbs(bounds.left() - rect.left()) < 0.01 && qAbs(bounds.right() - rect.right()) < 0.01);
        QVERIFY(qAbs(bounds.top() - rect.top()) < 0.01 && qAbs(bounds.bottom() - rect.bottom()) < 0.01);
        QVERIFY(path.contains(rect.center()));
        // A point half a unit inside the corner is cut off by any rounding in the table and is
        // part of the shape only when the radius is 0.
        QCOMPARE(path.contains(rect.topLeft() + QPointF(0.5, 0.5)), radius <= 0);
    }

    // An icon's SVG has its currentColor replaced by the given colour. Eight digits put the alpha
    // first, so 800a84ff yields the colour #0a84ff. Unknown names give nothing, and neither does a
    // path, even one that ends in the name of an existing icon.
    void iconsAreTintedAndNamesChecked() {
        const QByteArray svg = tintedIconSvg("chevron-right", "ff3b30");
        QVERIFY(svg.contains("#ff3b30"));
        QVERIFY(!svg.contains("currentColor"));
        QVERIFY(tintedIconSvg("id-card", "800a84ff").contains("#0a84ff"));
        QVERIFY(tintedIconSvg("no-such-icon", "000000").isEmpty());
        QVERIFY(tintedIconSvg("../icons/id-card", "000000").isEmpty());
        IconImageProvider provider;
        QSize size;
        // The id is the icon name, a slash and the colour. The middle pixel lies inside the filled
        // shape, so it shows the tint unmixed.
        const QImage image = provider.requestImage("message-circle-fill/007aff", &size, QSize(32, 32));
        QCOMPARE(size, QSize(32, 32));
        QCOMPARE(image.pixelColor(16, 16).rgb(), QColor("#007aff").rgb());
    }

    // 1 means dark, 2 light and 0 no preference. The first two rows pass the opposite scheme as
    // fallback, so merely returning the fallback would fail them.
    void portalColorScheme_data() {
        QTest::addColumn<uint>("value");
        QTest::addColumn<int>("fallback");
        QTest::addColumn<int>("scheme");
        const int light = int(ColorScheme::Light), dark = int(ColorScheme::Dark);
        QTest::newRow("prefers dark") << 1u << light << dark;
        QTest::newRow("prefers light") << 2u << dark << light;
        QTest::newRow("no preference keeps the platform's") << 0u << dark << dark;
    }
    void portalColorScheme() {
        QFETCH(uint, value);
        QFETCH(int, fallback);
        QFETCH(int, scheme);
        QCOMPARE(int(ColorSchemeWatcher::fromPortalValue(value, ColorScheme(fallback))), scheme);
    }

    void palettesContrast() {
        for (ColorScheme scheme : {ColorScheme::Light, ColorScheme::Dark}) {
            const QPalette palette = paletteFor(scheme);
            const int window = palette.color(QPalette::Window).lightness();
            const int text = palette.color(QPalette::WindowText).lightness();
            QVERIFY2(qAbs(window - text) > 150, "text must stand out from the window");
            // The contrast check alone would also pass with the two palettes swapped; this ties
            // the dark window to the dark scheme. Lightness runs from 0 to 255.
            QCOMPARE(window < 128, scheme == ColorScheme::Dark);
        }
    }

    // The rows fix one text font by rank, Noto Sans before Inter before Cantarell, whatever the
    // installed order. The symbols font follows if installed, and the colour emoji font comes last
    // even when it is not in the installed list. DejaVu Sans is never named.
    void fontFamiliesKeepEmojiInColour_data() {
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QStringList>("families");
        QTest::newRow("cantarell beside dejavu") << QStringList{"DejaVu Sans", "Cantarell", "Noto Color Emoji"}
                                                 << QStringList{"Cantarell", "Noto Color Emoji"};
        QTest::newRow("inter before cantarell") << QStringList{"Cantarell", "Inter"} << QStringList{"Inter", "Noto Color Emoji"};
        QTest::newRow("noto sans for its tabular digits, symbols before emoji")
            << QStringList{"Inter", "Noto Color Emoji", "Noto Sans Symbols", "Noto Sans", "DejaVu Sans"}
            << QStringList{"Noto Sans", "Noto Sans Symbols", "Noto Color Emoji"};
        QTest::newRow("only dejavu") << QStringList{"DejaVu Sans"} << QStringList{"Noto Color Emoji"};
    }
    void fontFamiliesKeepEmojiInColour() {
        QFETCH(QStringList, installed);
        QFETCH(QStringList, families);
        QCOMPARE(appFontFamilies(installed), families);
    }
};

QTEST_MAIN(UnitsTest)
#include "units_test.moc"
