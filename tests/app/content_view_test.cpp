// ContentView: the gate and the list, re-checks, loading states, search,
// the contacts nudge and the contacts stand-ins, the demo.
#include <sqlite3.h>
#include <QQuickWindow>
#include <QtQml/QQmlExtensionPlugin>
#include <QtTest>
#include <filesystem>

#include "app_test_support.h"
#include "contacts/contact_name_cache.h"
#include "list/content_view_model.h"
#include "shell/app_engine.h"
#include "shell/database_location.h"
#include "support/chat_db_fixture.h"

// Exercises the chat list screen at two levels: some tests drive a ContentViewModel directly,
// others create ContentView.qml and look for items by name or by visible text. Each test sets up
// its own AppTestEnvironment and makes a context on a database path in it, which it hands to the
// model or the view. List loads and contact reads finish later, so their results are awaited with
// the QTRY macros, while plain checks pin what must already hold when a call returns. The contact
// name cache is shared by the whole process and is therefore invalidated before each test.
Q_IMPORT_QML_PLUGIN(VibeloomPlugin)

using namespace vibeloom;
using namespace vibeloom::app;
using apptest::AppTestEnvironment;

namespace {

// In seconds, and fed to the context's clock, so the snooze can run out without any real waiting.
constexpr double kNow = 1'700'000'000;
// 7 × 86,400 seconds.
constexpr double kSevenDays = 604800;

// Reads through rowCount and data, so it lists only the rows the model shows at the moment and in
// their order. Chats hidden by a search are missing here although chats() still holds them.
QStringList rowTitles(ChatListModel* model) {
    QStringList titles;
    for (int row = 0; row < model->rowCount(); ++row) {
        titles << model->data(model->index(row), ChatListModel::TitleRole).toString();
    }
    return titles;
}

// The numbers are written with spaces, while the fixture chats use +15550101 and +15550202, so a
// name appears only if both spellings are matched. No card has +15550303, which lets a test see
// that an unknown handle stays a number.
const char* kVCard =
    "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lovelace;Ada;;;\r\nFN:Ada Lovelace\r\nTEL:+1 555 "
    "0101\r\nEND:VCARD\r\n"
    "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Hopper;Grace;;;\r\nFN:Grace Hopper\r\nTEL:+1 555 "
    "0202\r\nEND:VCARD\r\n";

}  // namespace

class ContentViewTest : public QObject {
    Q_OBJECT

  private slots:
    // Runs before each test function. Without it, names read from one test's vCard could turn up
    // in the rows of the next.
    void init() { ContactNameCache::shared().invalidate(); }

    void gateAndListSwitchOnRecheck() {
        AppTestEnvironment environment;
        const QString folder = environment.path("messages");
        QDir().mkpath(folder);
        auto context = environment.makeContext(folder + "/chat.db");
        ContentViewModel model;
        model.setContext(context.get());
        // The folder exists but holds no chat.db yet, and setContext alone has to find that out.
        QVERIFY(!model.hasMessagesAccess());

        model.recheckAndReload();  // still missing: the gate stays and nothing loads
        QVERIFY(!model.hasMessagesAccess());
        QVERIFY(!model.isLoadingChats());

        apptest::writeChatDatabase(folder, apptest::groupChats(3));
        emit context->applicationActivated();  // coming back to the app is enough
        // Access is checked within the signal, so no wait is needed here. The rows come from a
        // background load and are awaited on the next line.
        QVERIFY(model.hasMessagesAccess());
        QTRY_COMPARE(model.chatList()->count(), 3);
        QVERIFY(!model.isLoadingChats());

        QFile::remove(folder + "/chat.db");
        // Access is not remembered once granted: when the file disappears, the next re-check
        // closes the gate again.
        model.recheckAndReload();
        QVERIFY(!model.hasMessagesAccess());
    }

    void facesFollowTheStateInQml() {
        AppTestEnvironment environment;
        const QString folder = environment.path("messages");
        QDir().mkpath(folder);
        auto context = environment.makeContext(folder + "/chat.db");
        QQmlEngine engine;
        configureEngine(engine);
        auto view = apptest::createQmlItem(engine, "list/ContentView.qml",
                                           {{"appContext", QVariant::fromValue(context.get())}});
        QVERIFY(apptest::findItem(view.get(), "accessGate"));
        // The gate and the list page exclude each other, so both are checked before and after the
        // database appears.
        QVERIFY(!apptest::findItem(view.get(), "chatListPage"));
        QVERIFY(apptest::visibleTexts(view.get()).contains("I've Copied chat.db — Retry"));

        apptest::writeChatDatabase(folder, apptest::groupChats(2));
        emit context->applicationActivated();
        QTRY_VERIFY(apptest::findItem(view.get(), "chatListPage"));
        QVERIFY(!apptest::findItem(view.get(), "accessGate"));
        auto* model = view->property("viewModel").value<ContentViewModel*>();
        QTRY_COMPARE(model->chatList()->count(), 2);
        // A spinner left running after the rows arrived would tell the user that something is
        // still loading.
        QTRY_VERIFY(apptest::runningSpinners(view.get()).isEmpty());
    }

    // A search that hides every chat says so; the empty state is for a
    // history without group chats.
    void searchWithoutMatchSaysSo() {
        AppTestEnvironment environment;
        const QString database =
            apptest::writeChatDatabase(environment.path(""), apptest::groupChats(3));
        auto context = environment.makeContext(database);
        QQmlEngine engine;
        configureEngine(engine);
        auto view = apptest::createQmlItem(engine, "list/ContentView.qml",
                                           {{"appContext", QVariant::fromValue(context.get())}});
        auto* model = view->property("viewModel").value<ContentViewModel*>();
        // The search must start from a loaded list, otherwise zero rows could simply mean that
        // nothing has arrived yet.
        QTRY_COMPARE(model->chatList()->count(), 3);
        QVERIFY(!apptest::findItem(view.get(), "emptyState"));

        model->setSearchText("no such chat");
        QCOMPARE(model->chatList()->chats().size(), size_t(3));  // still loaded
        // This is true whenever no row is left to show, so it cannot pick the message by itself.
        // The view needs searchMatchesNothing as well to tell a fruitless search from a history
        // without groups.
        QVERIFY(model->showEmptyState());
        QVERIFY(model->searchMatchesNothing());
        QVERIFY(!apptest::findItem(view.get(), "emptyState"));
        QVERIFY(apptest::visibleTexts(view.get()).contains("No chats match “no such chat”."));
        QVERIFY(!apptest::visibleTexts(view.get()).contains("No chats found."));

        // Lower case on purpose: the search has to find "Group 2" regardless of case.
        model->setSearchText("group 2");
        QCOMPARE(rowTitles(model->chatList()), QStringList{"Group 2"});
        QVERIFY(!apptest::findItem(view.get(), "noSearchMatch"));
        model->setSearchText("nothing again");
        // Emits the button's signal directly, which runs its handler without a window or a mouse
        // event.
        QMetaObject::invokeMethod(apptest::findItem(view.get(), "clearSearchButton"), "clicked");
        QCOMPARE(model->searchText(), QString());
        QCOMPARE(model->chatList()->count(), 3);

        // A chat with only two other people is left out of the list by default, so this history
        // shows no rows although it is not empty and no search text is set.
        AppTestEnvironment other;
        auto noGroups = other.makeContext(
            apptest::writeChatDatabase(other.path(""), {{"Pair", {"+15550101", "+15550102"}}}));
        auto emptyView = apptest::createQmlItem(
            engine, "list/ContentView.qml", {{"appContext", QVariant::fromValue(noGroups.get())}});
        QTRY_VERIFY(apptest::findItem(emptyView.get(), "emptyState"));
        QVERIFY(!apptest::findItem(emptyView.get(), "noSearchMatch"));
        QVERIFY(apptest::visibleTexts(emptyView.get()).contains("No chats found."));
    }

    // SQLite's words alone mean little: a damaged history gets a sentence,
    // with them below it.
    void aDamagedDatabaseIsExplained() {
        AppTestEnvironment environment;
        const QString database =
            apptest::writeChatDatabase(environment.path(""), apptest::groupChats(3));
        QFile file(database);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // SQLite's default page size. The first page holds the file header and the start of the
        // schema, so leaving it intact lets the file still pass as a database and fail only when
        // its tables are read.
        const qint64 pageSize = 4096;
        // Makes sure that more than one page gets damaged. A file of 49,152 bytes, for example,
        // has 45,056 bytes overwritten from offset 4096 on.
        QVERIFY(file.size() > 2 * pageSize);
        file.seek(pageSize);  // every page after the schema's
        file.write(QByteArray(int(file.size() - pageSize), char(0xAB)));
        file.close();
        auto context = environment.makeContext(database);
        QQmlEngine engine;
        configureEngine(engine);
        auto view = apptest::createQmlItem(engine, "list/ContentView.qml",
                                           {{"appContext", QVariant::fromValue(context.get())}});
        // "malformed" comes from SQLite's own message for a corrupt file. Once it is visible the
        // load has failed, and the texts can be collected for the full sentence.
        QTRY_VERIFY(apptest::visibleTexts(view.get()).join('\n').contains("malformed"));
        const QStringList texts = apptest::visibleTexts(view.get());
        QVERIFY2(texts.join('\n').contains("The Messages database is damaged, so it can’t be read. "
                                           "Copy it from the Mac again, or choose another "
                                           "chat.db or an iPhone backup."),
                 qPrintable(texts.join('\n')));
        // Reading it again would fail alike.
        QVERIFY(!apptest::findItem(view.get(), "retryChatLoad"));
    }

    // Another program holding the database is the one failure the same read
    // may get past: the error offers Retry, which reads the list once it is free.
    void aLockedDatabaseOffersRetry() {
        AppTestEnvironment environment;
        const QString database =
            apptest::writeChatDatabase(environment.path(""), apptest::groupChats(3));
        sqlite3* writer = nullptr;
        QCOMPARE(sqlite3_open(database.toUtf8().constData(), &writer), SQLITE_OK);
        // EXCLUSIVE takes the lock at once, whereas a plain BEGIN would wait for the first
        // statement that needs it and leave the file readable until then.
        QCOMPARE(sqlite3_exec(writer, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        auto context = environment.makeContext(database);
        QQmlEngine engine;
        configureEngine(engine);
        auto view = apptest::createQmlItem(engine, "list/ContentView.qml",
                                           {{"appContext", QVariant::fromValue(context.get())}});
        // The view sits in no window that would give it a size, so it is set by hand.
        view->setSize(QSizeF(1040, 760));
        // Twice the five seconds QTRY_VERIFY allows by default, since the read may wait for the
        // lock before it gives up.
        QTRY_VERIFY_WITH_TIMEOUT(apptest::findItem(view.get(), "chatLoadError"), 10000);
        QQuickItem* retry = apptest::findItem(view.get(), "retryChatLoad");
        QVERIFY(retry);
        QVERIFY(apptest::findItem(view.get(), "chooseOtherDatabase"));

        // The lock has to be gone before Retry is clicked, or the second read would fail like the
        // first.
        QCOMPARE(sqlite3_exec(writer, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(writer);
        QMetaObject::invokeMethod(retry, "clicked");
        QTRY_VERIFY(!apptest::findItem(view.get(), "chatLoadError"));
        QVERIFY(!apptest::findItem(view.get(), "retryChatLoad"));
        // Exactly one match: the retried load must not add the same chat twice.
        QTRY_COMPARE(apptest::visibleTexts(view.get()).count("Group 1"), 1);
    }

    // Groups of two others and direct chats wait behind a switch that is
    // off at first, works from the keyboard and is remembered.
    void smallerChatsShowOnRequestAndStaySo() {
        AppTestEnvironment environment;
        // The lists name the other people only. Big Group has three and is shown by default, while
        // Trio with two and the untitled direct chat with one stay hidden until the switch is on.
        const QString database = apptest::writeChatDatabase(
            environment.path(""), {{"Big Group", {"+15550001", "+15550002", "+15550003"}},
                                   {"Trio", {"+15550001", "+15550002"}},
                                   {"", {"+15550003"}}});
        {
            // The inner scope destroys this context and its view before another context is made in
            // the same environment, so the choice can reach the second one only through what was
            // stored.
            auto context = environment.makeContext(database);
            QQmlEngine engine;
            configureEngine(engine);
            // Declared before the view so that it is destroyed after it, as the view becomes a
            // child of its content item.
            QQuickWindow window;
            window.resize(900, 700);
            auto view =
                apptest::createQmlItem(engine, "list/ContentView.qml",
                                       {{"appContext", QVariant::fromValue(context.get())}});
            view->setParentItem(window.contentItem());
            view->setSize(QSizeF(900, 700));
            window.show();
            window.requestActivate();  // keys go to the active window only
            QVERIFY(QTest::qWaitForWindowActive(&window));
            auto* model = view->property("viewModel").value<ContentViewModel*>();
            QTRY_COMPARE(rowTitles(model->chatList()), QStringList{"Big Group"});

            QQuickItem* toggle = apptest::findItem(view.get(), "showSmallerChats");
            QVERIFY(toggle);
            QVERIFY(!toggle->property("checked").toBool());
            // The name a screen reader announces, which the switch needs in order to be usable
            // without sight.
            QCOMPARE(QAccessible::queryAccessibleInterface(toggle)->text(QAccessible::Name),
                     QStringLiteral("Show smaller chats"));
            // Focus arrives as if by the Tab key, and the space bar then has to flip the switch
            // without any mouse.
            toggle->forceActiveFocus(Qt::TabFocusReason);
            QTest::keyClick(&window, Qt::Key_Space);
            QTRY_COMPARE(model->chatList()->count(), 3);
            QVERIFY(toggle->property("checked").toBool());
            model->setSearchText("trio");  // the search still narrows every chat
            QCOMPARE(rowTitles(model->chatList()), QStringList{"Trio"});
        }
        auto context = environment.makeContext(database);
        ContentViewModel model;
        model.setContext(context.get());
        // The stored choice is back as soon as the context is set, before any list has been
        // loaded.
        QVERIFY(model.showSmallerChats());
        model.loadChatList();
        QTRY_COMPARE(model.chatList()->count(), 3);
        model.setShowSmallerChats(false);
        // No wait here: switching only filters rows that are already loaded, so the result must
        // show at once.
        QCOMPARE(rowTitles(model.chatList()), QStringList{"Big Group"});
        // A third context reads the stored value while the second is still alive, so the change
        // has to be saved when it is made and not only when a context closes.
        QVERIFY(!environment.makeContext(database)->preferences()->showSmallerChats());
    }

    void loadingShowsProgressNotTheEmptyState() {
        AppTestEnvironment environment;
        const QString database =
            apptest::writeChatDatabase(environment.path(""), apptest::groupChats(1));
        auto context = environment.makeContext(database);
        ContentViewModel model;
        model.setContext(context.get());
        model.loadChatList();
        // No event loop has run since loadChatList returned, so the flag must have been raised
        // inside the call. An empty list at this point means "not known yet", which is why the
        // empty state must stay away.
        QVERIFY(model.isLoadingChats());
        QVERIFY(!model.showEmptyState());
        QTRY_VERIFY(!model.isLoadingChats());
        // A plain comparison, because the rows have to be in place by the time the loading flag
        // drops.
        QCOMPARE(model.chatList()->count(), 1);
    }

    void unreadableDatabaseShowsErrorAndRetryRecovers() {
        AppTestEnvironment environment;
        const QString folder = environment.path("messages");
        const QString database = apptest::writeChatDatabase(folder, apptest::groupChats(2));
        auto context = environment.makeContext(database);
        ContentViewModel model;
        model.setContext(context.get());
        model.recheckAndReload();
        QTRY_COMPARE(model.chatList()->count(), 2);

        // The good database is only moved aside, so the same file can come back for the recovery
        // below.
        const QString saved = environment.path("saved.db");
        QVERIFY(QFile::rename(database, saved));
        {
            // An SQLite file without the Messages tables: it opens, but the list cannot load.
            testing::ChatDbFixture other(toFilesystemPath(folder));
            // The file still exists, so the access check passes and the failure comes from the
            // load itself. That is what separates a load error from the closed gate.
            other.exec("DROP TABLE chat");
            other.close();
        }
        model.recheckAndReload();
        QTRY_VERIFY(model.hasChatLoadError());
        QVERIFY(!model.isLoadingChats());
        QVERIFY(!model.chatLoadError().isEmpty());
        QCOMPARE(model.chatList()->count(), 2);  // the previous rows stay

        // Removal has to come first, because QFile::rename does not overwrite an existing file.
        QVERIFY(QFile::remove(database));
        QVERIFY(QFile::rename(saved, database));
        model.recheckAndReload();  // "Retry"
        // Waits for the load to end and not for the count, which is already 2 from the rows kept
        // during the error and would prove nothing.
        QTRY_VERIFY(!model.isLoadingChats());
        QVERIFY(!model.hasChatLoadError());
        QCOMPARE(model.chatList()->count(), 2);
    }

    void notNowHidesTheBannerForSevenDays() {
        AppTestEnvironment environment;
        auto context = environment.makeContext(environment.path("none.db"));
        double now = kNow;
        // The clock reads the local variable by reference, so assigning to now moves the time for
        // everything that asks the context.
        context->setClock([&now] { return now; });
        ContentViewModel model;
        model.setContext(context.get());
        QVERIFY(model.contactsBanner()->shouldShowContactsNudge());

        // At least one signal is required because a banner bound to this property in QML would
        // otherwise stay on screen after "Not now".
        QSignalSpy nudge(model.contactsBanner(), &ContactsBannerModel::contactsNudgeChanged);
        model.contactsBanner()->snoozeContactsNudge();
        QVERIFY(nudge.size() >= 1);
        QVERIFY(!model.contactsBanner()->shouldShowContactsNudge());
        // The end is stored as an absolute time: 1,700,000,000 + 604,800 = 1,700,604,800.
        QCOMPARE(context->preferences()->contactsNudgeDismissedUntilEpoch(), kNow + kSevenDays);

        // Tests both sides of the limit. At 1,700,604,799 the banner is still hidden, and at
        // exactly 1,700,604,800 it is back, so the end itself no longer belongs to the snooze.
        now = kNow + kSevenDays - 1;
        model.recheckAndReload();
        QVERIFY(!model.contactsBanner()->shouldShowContactsNudge());
        now = kNow + kSevenDays;
        model.recheckAndReload();
        QVERIFY(model.contactsBanner()->shouldShowContactsNudge());

        context->contacts()->answerPrompt(true);  // authorized: never shown
        QTRY_COMPARE(model.contactsBanner()->contactsStatus(), ContactsAccess::Authorized);
        QVERIFY(!model.contactsBanner()->shouldShowContactsNudge());
    }

    void grantingContactsRedrawsRowsWithNames() {
        AppTestEnvironment environment;
        // The chat has no title, so its row is named after its participants, and that is where
        // contact names become visible.
        const QString database = apptest::writeChatDatabase(
            environment.path(""), {{"", {"+15550101", "+15550202", "+15550303"}, 20}});
        auto context = environment.makeContext(database);
        context->contacts()->chooseSource(
            QUrl::fromLocalFile(apptest::writeTextFile(environment.path("c.vcf"), kVCard)));
        ContentViewModel model;
        model.setContext(context.get());
        model.recheckAndReload();
        QTRY_COMPARE(model.chatList()->count(), 1);
        // Choosing a source does not grant access: until the prompt is answered the rows keep the
        // bare numbers.
        QCOMPARE(rowTitles(model.chatList()), QStringList{"+15550101, +15550202, +15550303"});

        QSignalSpy prompt(context->contacts(), &ContactsAccess::promptRequested);
        model.contactsBanner()->handleContactsButton();  // not determined: the app's own prompt
        QCOMPARE(prompt.size(), 1);
        // Remembered before the answer, so that the rise can be tied to the grant and not to the
        // earlier load.
        const int revision = model.contactsRevision();
        context->contacts()->answerPrompt(true);
        // Names replace numbers one by one in the given order, and +15550303, which has no card,
        // stays as it is.
        QTRY_COMPARE(rowTitles(model.chatList()),
                     QStringList{"Ada Lovelace, Grace Hopper, +15550303"});
        QVERIFY(model.contactsRevision() > revision);
        QCOMPARE(model.contactsBanner()->contactsButtonTooltip(), QString("Contacts enabled"));
        QVERIFY(!model.contactsBanner()->contactsButtonEnabled());
        // The search text now holds the names too.
        QTRY_VERIFY(QString::fromStdString(model.chatList()->chats().front().searchIndex)
                        .contains("lovelace"));

        QSignalSpy settings(context->contacts(), &ContactsAccess::settingsRequested);
        // Taking the permission back has to remove names already on screen, not just stop new ones
        // from being looked up.
        context->contacts()->setAllowed(false);  // revoked in the contacts dialog
        context->contacts()->closeSettings();
        QTRY_COMPARE(rowTitles(model.chatList()), QStringList{"+15550101, +15550202, +15550303"});
        model.contactsBanner()->handleContactsButton();  // denied: the contacts dialog
        // Counting exactly one shows that neither the revocation nor the closing of the dialog
        // asked for the settings. Only the button did, now that a prompt would be the wrong answer
        // to a refusal.
        QCOMPARE(settings.size(), 1);
    }

    void recheckWithUnchangedStatusKeepsTheNameCache() {
        AppTestEnvironment environment;
        auto context = environment.makeContext(environment.path("none.db"));
        context->contacts()->chooseSource(
            QUrl::fromLocalFile(apptest::writeTextFile(environment.path("c.vcf"), kVCard)));
        // Granted before the model gets the context, so the model sees no change of status during
        // the test.
        context->contacts()->answerPrompt(true);
        ContentViewModel model;
        model.setContext(context.get());
        // Fills the cache within the call, as the check that follows does not wait.
        ContactNameCache::shared().warmIfNeeded();
        QVERIFY(ContactNameCache::shared().isWarm());
        const int revision = model.contactsRevision();
        // An unchanged status must neither drop the names nor raise the revision, or each re-check
        // would read the contacts again and rebuild the rows for nothing.
        model.recheckAndReload();
        QVERIFY(ContactNameCache::shared().isWarm());
        QCOMPARE(model.contactsRevision(), revision);
    }

    void unparseableContactsFileLeavesHandles() {
        AppTestEnvironment environment;
        const QString database = apptest::writeChatDatabase(
            environment.path(""), {{"", {"+15550101", "+15550202", "+15550303"}, 20}});
        auto context = environment.makeContext(database);
        // A card that is never closed, with bytes that are not valid UTF-8, followed by 3,000 NUL
        // characters.
        std::string garbage = "BEGIN:VCARD\r\nN:\xff\xfe;;\r\n";
        garbage += std::string(3000, '\0');
        context->contacts()->chooseSource(
            QUrl::fromLocalFile(apptest::writeTextFile(environment.path("bad.vcf"), garbage)));
        context->contacts()->answerPrompt(true);
        ContentViewModel model;
        model.setContext(context.get());
        model.recheckAndReload();
        QTRY_VERIFY(model.contactsRevision() > 0);  // the warm-up finished and rows were rebuilt
        // The rows showed these numbers before the contacts were read too, so the comparison means
        // something only after the wait above.
        QTRY_COMPARE(rowTitles(model.chatList()), QStringList{"+15550101, +15550202, +15550303"});
    }

    // Allowed names that cannot come: no source at all sends the user to the
    // settings, which say so; a source that cannot be read says why on the list.
    void contactsThatCannotBeReadSayWhy() {
        AppTestEnvironment environment;
        const QString database =
            apptest::writeChatDatabase(environment.path(""), apptest::groupChats(1));
        auto context = environment.makeContext(database);
        ContactsAccess* contacts = context->contacts();
        QVERIFY(!contacts->sourceExists());  // the tests' home has no AddressBook folder
        QSignalSpy settings(contacts, &ContactsAccess::settingsRequested);
        // Permission is given while there is nothing to read, which has to open the settings by
        // itself, without a click on the contacts button.
        contacts->answerPrompt(true);
        QCOMPARE(settings.size(), 1);
        QCOMPARE(contacts->problem(), QString("No address book or vCard file was found here."));

        QQmlEngine engine;
        configureEngine(engine);
        auto view = apptest::createQmlItem(engine, "list/ContentView.qml",
                                           {{"appContext", QVariant::fromValue(context.get())}});
        QTRY_COMPARE(apptest::visibleTexts(view.get()).count("Group 1"), 1);
        QVERIFY(apptest::visibleTexts(view.get())
                    .contains("No address book or vCard file was found here."));

        // The explicit length of 16 keeps the closing NUL of SQLite's file signature, which a
        // plain string literal would lose. The file therefore looks like a database at its start,
        // but the 4,000 bytes after it are no usable header.
        std::string broken("SQLite format 3\0", 16);
        broken += std::string(4000, '\x7F');
        const QString folder = environment.path("AddressBook");
        QDir().mkpath(folder);
        // The file name the macOS address book uses, so the folder counts as a source and only
        // reading it fails.
        apptest::writeTextFile(folder + "/AddressBook-v22.abcddb", broken);
        contacts->chooseSource(QUrl::fromLocalFile(folder));
        QVERIFY(contacts->problem().isEmpty());  // not read yet
        // Still one: a source that exists does not send the user to the settings, even if it later
        // proves unreadable.
        QCOMPARE(settings.size(), 1);
        // The re-check is what gets the new source read, so the problem can only appear after it.
        // It is called by name because the model is handled as a plain QObject here.
        QVERIFY(QMetaObject::invokeMethod(view.get()->property("viewModel").value<QObject*>(),
                                          "recheckAndReload"));
        QTRY_VERIFY2(contacts->problem().startsWith("Names couldn’t be read: "),
                     qPrintable(contacts->problem()));
        QVERIFY(contacts->problem().contains("AddressBook-v22.abcddb"));
        QTRY_VERIFY(apptest::findItem(view.get(), "contactsProblem"));

        // A readable source has to clear the old message from both the view and the contacts
        // object once it has been read.
        contacts->chooseSource(
            QUrl::fromLocalFile(apptest::writeTextFile(environment.path("c.vcf"), kVCard)));
        QVERIFY(QMetaObject::invokeMethod(view.get()->property("viewModel").value<QObject*>(),
                                          "recheckAndReload"));
        QTRY_VERIFY(!apptest::findItem(view.get(), "contactsProblem"));
        QCOMPARE(contacts->problem(), QString());
    }

    void demoReplacesTheListUntilTheNextReload() {
        AppTestEnvironment environment;
        const QString database =
            apptest::writeChatDatabase(environment.path(""), apptest::groupChats(2));
        auto context = environment.makeContext(database);
        ContentViewModel model;
        model.setContext(context.get());
        model.recheckAndReload();
        model.loadDemo();  // a load still running must not replace the demo
        QCOMPARE(rowTitles(model.chatList()), QStringList{"World Leaders Summit 🌍"});
        // Gives the load that loadDemo overtook time to finish, so a late result that still
        // replaced the demo would be caught.
        QTest::qWait(200);
        QCOMPARE(rowTitles(model.chatList()), QStringList{"World Leaders Summit 🌍"});
        QVERIFY(!model.isLoadingChats());

        QVERIFY(model.showingDemo());
        // The database has not changed since its last load, yet the list is read again, because
        // the rows on screen belong to the demo.
        emit context->applicationActivated();
        QTRY_COMPARE(model.chatList()->count(), 2);
        QVERIFY(!rowTitles(model.chatList()).contains("World Leaders Summit 🌍"));
        QVERIFY(!model.showingDemo());

        // The way back the demo banner offers.
        model.loadDemo();
        model.leaveDemo();
        QVERIFY(!model.showingDemo());
        // Checked without waiting: the demo's row has to go at once and not linger until the real
        // chats arrive.
        QVERIFY(!rowTitles(model.chatList()).contains("World Leaders Summit 🌍"));
        QTRY_COMPARE(model.chatList()->count(), 2);

        // The demo chat does not match "zzz", so a kept search text leaves no rows and the empty
        // state shows.
        model.setSearchText("zzz");  // the demo keeps the search text
        model.loadDemo();
        QCOMPARE(model.chatList()->count(), 0);
        QVERIFY(model.showEmptyState());
    }

    // Coming back to the window re-checks everything but reads the list
    // again only when its file changed; Retry always reads it.
    void comingBackReadsTheListOnlyWhenItsSourceChanged() {
        AppTestEnvironment environment;
        const QString folder = environment.path("messages");
        apptest::writeChatDatabase(folder, apptest::groupChats(2));
        auto context = environment.makeContext(folder + "/chat.db");
        ContentViewModel model;
        model.setContext(context.get());
        int reads = 0;
        bool loading = false;
        connect(&model, &ContentViewModel::listStateChanged, this, [&] {
            // Counts only the step from idle to loading, since the signal may fire several times
            // during one read. The states idle, loading, loading, idle add up to one read.
            reads += model.isLoadingChats() && !loading;
            loading = model.isLoadingChats();
        });
        model.recheckAndReload();
        QTRY_COMPARE(model.chatList()->count(), 2);
        QCOMPARE(reads, 1);

        // Gives the coming re-check something to notice besides the file, so the test can tell a
        // skipped list read from a skipped re-check.
        context->contacts()->setAllowed(true);
        const int revision = model.contactsRevision();
        emit context->applicationActivated();
        QVERIFY(!model.isLoadingChats());
        QCOMPARE(reads, 1);
        QVERIFY(model.contactsRevision() > revision);  // the rest of the re-check ran

        model.recheckAndReload();  // "Retry"
        // Compared without waiting, so the read has to start inside the call even though the file
        // is unchanged.
        QCOMPARE(reads, 2);
        // The load must be over before the file is replaced, because the counter sees a new read
        // only when loading starts from idle.
        QTRY_VERIFY(!model.isLoadingChats());

        QFile::remove(folder + "/chat.db");
        apptest::writeChatDatabase(folder, apptest::groupChats(3));
        emit context->applicationActivated();
        QCOMPARE(reads, 3);
        QTRY_COMPARE(model.chatList()->count(), 3);
        // After the reload the new file counts as known, so a further activation must not read it
        // again.
        emit context->applicationActivated();
        QCOMPARE(reads, 3);
    }

    void manyLongChatTitlesLoad() {
        AppTestEnvironment environment;
        std::vector<apptest::FixtureChat> chats;
        for (int i = 0; i < 2000; ++i) {
            // For i = 27 the title is two emoji, 300 times the letter b and the number 27. Three
            // participants make each chat large enough for the default list, and the offset of
            // 1,000,000 keeps the last part of the phone numbers at seven digits, here 1000027.
            chats.push_back(
                {"🎉🔥 " + std::string(300, 'a' + i % 26) + " " + std::to_string(i),
                 {"+1555" + std::to_string(1000000 + i), "+1666" + std::to_string(1000000 + i),
                  "+1777" + std::to_string(1000000 + i)},
                 1 + i % 50});
        }
        auto context =
            environment.makeContext(apptest::writeChatDatabase(environment.path(""), chats));
        QQmlEngine engine;
        configureEngine(engine);
        auto view = apptest::createQmlItem(engine, "list/ContentView.qml",
                                           {{"appContext", QVariant::fromValue(context.get())}});
        view->setSize(QSizeF(800, 600));
        auto* model = view->property("viewModel").value<ContentViewModel*>();
        // Of the 2,000 chats written, the list holds 200. The generous limit covers reading and
        // laying out such long titles on a slow machine.
        QTRY_COMPARE_WITH_TIMEOUT(model->chatList()->count(), 200, 20000);
        QTRY_VERIFY(apptest::findItem(view.get(), "chatList"));
        auto* list = apptest::findItem(view.get(), "chatList");
        QCOMPARE(list->width(), 800.0);
        QTRY_VERIFY(apptest::findItem(view.get(), "chatRow"));
        QQuickItem* row = apptest::findItem(view.get(), "chatRow");
        QCOMPARE(row->width(), 800.0);  // a long title never widens its row
        // Stays false when no text in the row is truncated, so the test also fails if the
        // 300-letter title is not cut.
        bool elided = false;
        for (QQuickItem* text : row->findChildren<QQuickItem*>()) {
            if (!text->inherits("QQuickText") || !text->property("truncated").toBool())
                continue;
            // A text's position is relative to its own parent, so its right edge is mapped into
            // the row before it is compared with the row's 800 pixels.
            elided = text->mapToItem(row, QPointF(text->width(), 0)).x() <= row->width();
        }
        QVERIFY(elided);
    }
};

QTEST_MAIN(ContentViewTest)
#include "content_view_test.moc"
