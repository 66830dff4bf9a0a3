// What the app keeps on the desktop and reads from it: the preferences, the
// settings portal's colour scheme, and termination requests.
#include <QtTest>
#include <csignal>

#include "app_test_support.h"
#include "platform/portal_color_scheme.h"
#include "platform/preferences.h"
#include "platform/quit_signals.h"
#include "share/pack_sharing.h"
#include "shell/app_appearance.h"

using namespace vibeloom;
using namespace vibeloom::app;

// Checks three separate pieces of desktop integration: a preferences file that is written,
// reopened and then altered through QSettings, a table-driven mapping from the portal's number to
// a colour scheme, and a real SIGTERM raised while the event loop runs. The last test goes on to
// start a child process and read its signal mask back. The slots share no members, but that last
// one changes signal handling for the whole test process.
class PlatformTest : public QObject {
    Q_OBJECT

  private slots:
    void preferencesRoundTripAndSanitise() {
        apptest::AppTestEnvironment environment;
        {
            Preferences preferences(environment.preferencesFile());
            QCOMPARE(preferences.contactsNudgeDismissedUntilEpoch(), 0.0);
            QCOMPARE(preferences.contactsAuthorizationStatus(), 0);
            preferences.setContactsNudgeDismissedUntilEpoch(1700000000.5);
            preferences.setContactsAuthorizationStatus(3);
        }
        Preferences reread(environment.preferencesFile());
        QCOMPARE(reread.contactsNudgeDismissedUntilEpoch(), 1700000000.5);
        QCOMPARE(reread.contactsAuthorizationStatus(), 3);
        // The temporary QSettings writes its change out when it is destroyed at the end of the
        // statement, so the Preferences built next reads the 9. Both that and the later "x" come
        // back as 2, while a missing key gave 0 above.
        QSettings(environment.preferencesFile(), QSettings::IniFormat)
            .setValue("contactsAuthorizationStatus", 9);
        QCOMPARE(Preferences(environment.preferencesFile()).contactsAuthorizationStatus(), 2);
        QSettings(environment.preferencesFile(), QSettings::IniFormat)
            .setValue("contactsAuthorizationStatus", "x");
        QCOMPARE(Preferences(environment.preferencesFile()).contactsAuthorizationStatus(), 2);
    }

    void portalColorScheme_data() {
        QTest::addColumn<uint>("value");
        QTest::addColumn<int>("fallback");
        QTest::addColumn<int>("scheme");
        const int light = int(ColorScheme::Light), dark = int(ColorScheme::Dark);
        // In the first two rows the fallback is the opposite of the expected scheme, so returning
        // the fallback would fail.
        QTest::newRow("prefers dark") << 1u << light << dark;
        QTest::newRow("prefers light") << 2u << dark << light;
        QTest::newRow("no preference keeps the platform's") << 0u << dark << dark;
    }
    void portalColorScheme() {
        QFETCH(uint, value);
        QFETCH(int, fallback);
        QFETCH(int, scheme);
        QCOMPARE(int(colorSchemeFromPortalValue(value, ColorScheme(fallback))), scheme);
    }

    // A termination request quits through the event loop, so the app's
    // clean-up on quit runs; programs the app starts still get such requests.
    void terminationRequestsQuitThroughTheEventLoop() {
        holdQuitSignals();
        quitOnSignals(*QCoreApplication::instance());
        // Context object for the connection and both timers: once it is destroyed, the lambda that
        // refers to quitSeen and the ten-second fallback can no longer run.
        QObject scope;
        bool quitSeen = false;
        connect(qApp, &QCoreApplication::aboutToQuit, &scope, [&quitSeen] { quitSeen = true; });
        QTimer::singleShot(0, &scope, [] { std::raise(SIGTERM); });
        QTimer::singleShot(10000, &scope, [] { QCoreApplication::exit(1); });
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(quitSeen);

        QStringList reasons;
        const ProcessLauncher launch = watchedProcessLauncher();
        QVERIFY(launch("sh", {"-c", "grep SigBlk /proc/self/status >&2; exit 1"},
                       [&reasons](const QString& reason) { reasons << reason; }));
        QTRY_COMPARE(reasons.size(), 1);
        bool parsed = false;
        const qulonglong blocked =
            reasons.first().section(':', 1).trimmed().toULongLong(&parsed, 16);
        QVERIFY2(parsed, qPrintable(reasons.first()));
        // Signal n is bit n - 1 of the mask: SIGTERM, 15, is bit 14, or 4000 in hex.
        for (int request : {SIGTERM, SIGINT, SIGHUP})
            QCOMPARE(blocked & (1ull << (request - 1)), 0ull);
    }
};

QTEST_MAIN(PlatformTest)
#include "platform_test.moc"
