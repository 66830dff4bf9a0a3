// The contacts nudge's visibility and the contacts buttons' texts and
// actions, for every authorization status.
#include <QtTest>

#include "contacts/contacts_access.h"
#include "contacts/contacts_nudge.h"

using namespace vibeloom;
using namespace vibeloom::app;

// Checks the contacts_nudge functions against tables of raw status numbers and the expected
// visibility, texts and action. Qt Test calls each _data method first and then runs the method of
// the same base name once per row, so the column names and types must match its QFETCH calls. The
// numbers are cast to ContactsAccess::Status only at the call, which lets the tables include
// values such as 7.
class ContactsNudgeTest : public QObject {
    Q_OBJECT

  private slots:
    void nudgeVisibility_data() {
        QTest::addColumn<double>("until");
        QTest::addColumn<double>("now");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("visible");
        QTest::newRow("never snoozed, not determined") << 0.0 << 1000.0 << 0 << true;
        QTest::newRow("never snoozed, denied") << 0.0 << 1000.0 << 2 << true;
        QTest::newRow("never snoozed, restricted") << 0.0 << 1000.0 << 1 << true;
        QTest::newRow("authorized") << 0.0 << 1000.0 << 3 << false;
        // Status 2 would show the nudge, so the snooze alone hides it here: 1000 is still before
        // 1001.
        QTest::newRow("snoozed") << 1001.0 << 1000.0 << 2 << false;
        // With both times at 1000 the nudge is back, so it is hidden only while now is less than
        // until.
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

    void contactsButtonTexts_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("banner");
        QTest::addColumn<QString>("tooltip");
        // The action is stored as a plain int, so a failed comparison prints numbers.
        QTest::addColumn<int>("action");
        using A = contacts_nudge::ButtonAction;
        // Of the statuses listed, 0 is the only one that leads to a request.
        QTest::newRow("not determined") << 0 << "Enable"
                                        << "Enable Contacts" << int(A::RequestAccess);
        QTest::newRow("restricted") << 1 << "Open Contacts Settings"
                                    << "Enable Contacts" << int(A::OpenSettings);
        QTest::newRow("denied") << 2 << "Open Contacts Settings"
                                << "Enable Contacts" << int(A::OpenSettings);
        QTest::newRow("authorized") << 3 << "Enabled"
                                    << "Contacts enabled" << int(A::Nothing);
        // A value past 3 gets the same texts and action as denied, not those of authorized.
        QTest::newRow("later value") << 4 << "Open Contacts Settings"
                                     << "Enable Contacts" << int(A::OpenSettings);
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
};

QTEST_MAIN(ContactsNudgeTest)
#include "contacts_nudge_test.moc"
