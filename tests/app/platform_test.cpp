// What the app keeps on the desktop and reads from it: the preferences and
// the settings portal's colour scheme.
#include <QtTest>

#include "app_test_support.h"
#include "platform/portal_color_scheme.h"
#include "platform/preferences.h"
#include "shell/app_appearance.h"

using namespace vibeloom;
using namespace vibeloom::app;

// The two tests share no state. QTest finds the private slots through the meta-object and pairs
// each `_data` slot with the test of the same name.
class PlatformTest : public QObject {
    Q_OBJECT

  private slots:
    void preferencesRoundTripAndSanitise() {
        apptest::AppTestEnvironment environment;
        {
            // The inner scope destroys the writing object before the second one opens the same
            // file, so the values compared below come from disk and not from memory.
            Preferences preferences(environment.preferencesFile());
            QCOMPARE(preferences.contactsNudgeDismissedUntilEpoch(), 0.0);
            QCOMPARE(preferences.contactsAuthorizationStatus(), 0);
            preferences.setContactsNudgeDismissedUntilEpoch(1700000000.5);
            preferences.setContactsAuthorizationStatus(3);
        }
        Preferences reread(environment.preferencesFile());
        QCOMPARE(reread.contactsNudgeDismissedUntilEpoch(), 1700000000.5);
        QCOMPARE(reread.contactsAuthorizationStatus(), 3);
        // Writes to the INI file directly, past the setter, as a hand-edited file would. Both the
        // out-of-range 9 and the non-number "x" must read back as 2, while a missing key reads as
        // 0.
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
        // Values 1 and 2 are given the opposite scheme as fallback, so a function that merely
        // returned its fallback would fail these two rows.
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
};

QTEST_MAIN(PlatformTest)
#include "platform_test.moc"
