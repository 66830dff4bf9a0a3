// Reading an iPhone backup from the app: the gate and the list lead to a
// folder chooser, several backups are offered by device and date, an
// encrypted one asks for its password (again when wrong), and its derived
// key can be kept in the keyring so the next start needs no password.
#include <QAccessible>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QtQml/QQmlExtensionPlugin>
#include <QtTest>
#include <algorithm>
#include <map>
#include <memory>

#include "app_test_support.h"
#include "backup/backup_folder.h"
#include "backup/backup_keyring.h"
#include "backup/backup_opener.h"
#include "backup_writer.h"
#include "list/content_view_model.h"
#include "shell/app_engine.h"
#include "shell/database_location.h"
#include "support/backup_layout.h"

Q_IMPORT_QML_PLUGIN(VibeloomPlugin)

using namespace vibeloom;
using namespace vibeloom::app;
using apptest::AppTestEnvironment;

namespace {

const std::string kPassword = "correct horse";

// The keyring as a map, answering later as the desktop's does; `failure`
// makes every call fail as one without a keyring service would.
class MemoryKeyring : public BackupKeyring {
  public:
    using Entries = std::map<QString, QByteArray>;
    explicit MemoryKeyring(std::shared_ptr<Entries> entries, QString failure = {})
        : entries_(std::move(entries)), failure_(std::move(failure)) {}

    void store(const QString& folder, const backup::SecretBytes& key, Done done) override {
        if (failure_.isEmpty())
            (*entries_)[folder] =
                QByteArray(reinterpret_cast<const char*>(key.data()), qsizetype(key.size()));
        later([done, failure = failure_] { done(failure); });
    }
    void load(const QString& folder, Loaded loaded) override {
        std::shared_ptr<backup::SecretBytes> key;
        if (auto it = entries_->find(folder); failure_.isEmpty() && it != entries_->end()) {
            key = std::make_shared<backup::SecretBytes>(
                reinterpret_cast<const unsigned char*>(it->second.constData()),
                size_t(it->second.size()));
        }
        later([loaded, key, failure = failure_] { loaded(key, failure); });
    }
    void forget(const QString& folder, Done done) override {
        if (failure_.isEmpty())
            entries_->erase(folder);
        later([done, failure = failure_] { done(failure); });
    }

  private:
    template <typename F>
    static void later(F f) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), f, Qt::QueuedConnection);
    }
    std::shared_ptr<Entries> entries_;
    QString failure_;
};

history::BackupOptions backupOptions(std::optional<std::string> password, std::string device,
                                     int64_t date) {
    history::BackupOptions options;
    options.password = std::move(password);
    options.passwordRounds = 1000;
    options.keyRounds = 10;
    options.deviceName = std::move(device);
    options.lastBackupUnix = date;
    return options;
}

// Group chats whose titles come from names: "Group" chats have display names,
// the unnamed one is titled by its members.
QString writeHistory(const AppTestEnvironment& environment) {
    auto chats = apptest::groupChats(2);
    chats.push_back({"", {"+15550101", "+15550201", "+15550301", "+15550401"}, 12});
    return apptest::writeChatDatabase(environment.path("history"), chats);
}

void click(QQuickItem* root, const QString& objectName) {
    QQuickItem* button = apptest::findItem(root, objectName);
    QVERIFY2(button, qPrintable(objectName));
    QMetaObject::invokeMethod(button, "clicked");
}

void setField(QQuickItem* root, const QString& objectName, const char* property,
              const QVariant& value) {
    QQuickItem* item = apptest::findItem(root, objectName);
    QVERIFY2(item, qPrintable(objectName));
    item->setProperty(property, value);
}

// The whole window, as the program shows it.
struct AppWindow {
    explicit AppWindow(AppContext& context) {
        configureEngine(engine);
        QQmlComponent component(&engine,
                                QUrl(QStringLiteral("qrc:/Vibeloom/qml/shell/VibeloomApp.qml")));
        if (!component.isReady())
            qFatal("%s", qPrintable(component.errorString()));
        window.reset(qobject_cast<QQuickWindow*>(component.createWithInitialProperties(
            {{"appContext", QVariant::fromValue(&context)}})));
        if (!window)
            qFatal("%s", qPrintable(component.errorString()));
        window->requestActivate();
        if (!QTest::qWaitForWindowActive(window.get()))
            qFatal("the window never became active");
    }
    QQuickItem* root() const { return window->contentItem(); }
    QObject* backupDialog() const { return window->findChild<QObject*>("backupDialog"); }

    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
};

// Answers the open folder dialog as it does when the user picks a folder:
// it closes, then says accepted. The choice is applied only after that, and
// never moves the closing dialog's folder (Qt 6.4's dialog crashes on that).
void chooseFolderInDialog(QObject* dialog, BackupOpener& opener, const QString& folder) {
    QTRY_VERIFY(dialog->property("visible").toBool());
    QSignalSpy folderMoves(dialog, SIGNAL(currentFolderChanged()));
    QVERIFY(QMetaObject::invokeMethod(dialog, "close"));
    dialog->setProperty("selectedFolder", QUrl::fromLocalFile(folder));
    QVERIFY(QMetaObject::invokeMethod(dialog, "accepted"));
    QCOMPARE(opener.phase(), BackupOpener::Closed);
    QTRY_VERIFY(opener.phase() != BackupOpener::Closed);
    QVERIFY(!dialog->property("visible").toBool());
    QCOMPARE(folderMoves.count(), 0);
    // A window manager gives the keyboard back to the window once a popup
    // window is hidden; offscreen, Qt 6.8 leaves it with the hidden popup.
    QWindow* focus = QGuiApplication::focusWindow();
    if (focus && !focus->isVisible() && focus->transientParent()) {
        QWindow* window = focus->transientParent();
        window->requestActivate();
        QTRY_COMPARE(QGuiApplication::focusWindow(), window);
    }
}

// Items named `objectName` in the tree, shown or not: what the view made.
int itemsMade(QQuickItem* root, const QString& objectName) {
    int count = root->objectName() == objectName ? 1 : 0;
    for (QQuickItem* child : root->childItems()) count += itemsMade(child, objectName);
    return count;
}

}  // namespace

class BackupChoiceTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        // No desktop keyring may be reached from here, even on a desktop.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vibeloom-test-bus");
    }

    // Gate → folder of one encrypted backup → wrong password → right one,
    // remembered → the list; the next start opens it from the keyring.
    void encryptedBackupFromTheGateAndBackAfterARestart() {
        AppTestEnvironment environment;
        const QString devices = environment.path("Backup");
        history::writeBackup(toFilesystemPath(devices + "/00008110-000A"),
                             toFilesystemPath(writeHistory(environment)),
                             backupOptions(kPassword, "Ann's iPhone", 1751328000));
        auto entries = std::make_shared<MemoryKeyring::Entries>();
        {
            auto context = environment.makeContext(environment.path("absent/chat.db"));
            context->backupOpener()->setKeyring(std::make_unique<MemoryKeyring>(entries));
            AppWindow app(*context);
            BackupOpener& opener = *context->backupOpener();
            QList<int> phases;
            connect(&opener, &BackupOpener::changed, this, [&] { phases.append(opener.phase()); });
            QVERIFY(apptest::findItem(app.root(), "accessGate"));

            click(app.root(), "openBackupButton");
            chooseFolderInDialog(app.backupDialog(), opener, devices);
            if (QTest::currentTestFailed())
                return;
            QTRY_COMPARE(opener.phase(), BackupOpener::Password);
            QCOMPARE(opener.deviceName(), QStringLiteral("Ann's iPhone"));
            const int passwordEcho = 2;  // TextInput.Password: the field shows dots
            QCOMPARE(apptest::findItem(app.root(), "backupPassword")->property("echoMode").toInt(),
                     passwordEcho);
            QVERIFY(!apptest::findItem(app.root(), "wrongPassword"));
            QVERIFY(
                !apptest::findItem(app.root(), "rememberBackupKey")->property("checked").toBool());

            setField(app.root(), "backupPassword", "text", "wrong horse");
            click(app.root(), "unlockBackupButton");
            QTRY_VERIFY(apptest::findItem(app.root(), "wrongPassword"));
            QCOMPARE(opener.phase(), BackupOpener::Password);
            QCOMPARE(apptest::findItem(app.root(), "backupPassword")->property("text").toString(),
                     QString());
            QVERIFY(apptest::findItem(app.root(), "accessGate"));

            // Return on the check box means the sheet's default button, Unlock.
            setField(app.root(), "backupPassword", "text", QString::fromStdString(kPassword));
            QVERIFY(!apptest::findItem(app.root(), "wrongPassword"));  // stale once retyped
            QQuickItem* remember = apptest::findItem(app.root(), "rememberBackupKey");
            remember->setProperty("checked", true);
            remember->forceActiveFocus();
            QTest::keyClick(app.window.get(), Qt::Key_Return);
            QTRY_COMPARE(apptest::visibleTexts(app.root()).count("Group 1"), 1);
            QCOMPARE(opener.phase(), BackupOpener::Closed);
            QVERIFY(phases.count(BackupOpener::Unlocking) >= 2);  // each try showed the wait
            QVERIFY(context->database()->isBackup());

            // The derived key is kept, never the password.
            QTRY_VERIFY(opener.keyRemembered());
            QCOMPARE(entries->size(), size_t(1));
            const QByteArray kept = entries->begin()->second;
            QCOMPARE(kept.size(), 32);
            QVERIFY(!kept.contains(QByteArray::fromStdString(kPassword)));
        }

        auto restarted = environment.makeContext(QString());
        restarted->backupOpener()->setKeyring(std::make_unique<MemoryKeyring>(entries));
        AppWindow app(*restarted);
        QList<int> phases;
        connect(restarted->backupOpener(), &BackupOpener::changed, this,
                [&] { phases.append(restarted->backupOpener()->phase()); });
        QTRY_COMPARE(apptest::visibleTexts(app.root()).count("Group 2"), 1);
        QVERIFY(!phases.contains(BackupOpener::Password));

        // Forgotten from the contacts settings: the keyring lets go of it.
        restarted->contacts()->openSettings();
        QTRY_VERIFY(apptest::findItem(app.root(), "forgetBackupKey"));
        click(app.root(), "forgetBackupKey");
        QTRY_VERIFY(!restarted->backupOpener()->keyRemembered());
        QVERIFY(entries->empty());
        QVERIFY(!apptest::findItem(app.root(), "rememberedBackupKey"));
    }

    // Several backups in one folder: listed by device and date; the chosen
    // one is read, with names from its own address book.
    void severalBackupsAreListedAndTheChosenOneIsRead() {
        AppTestEnvironment environment;
        const QString history = writeHistory(environment);
        const QString devices = environment.path("Backup");
        history::writeBackup(toFilesystemPath(devices + "/AAAA"), toFilesystemPath(history),
                             backupOptions(std::nullopt, "Ann's iPhone", 1751328000));
        history::writeBackup(toFilesystemPath(devices + "/BBBB"), toFilesystemPath(history),
                             backupOptions(kPassword, "Ben's iPad", 1735689600));
        const QString chatDb =
            apptest::writeChatDatabase(environment.path("mac"), apptest::groupChats(3));
        auto context = environment.makeContext(chatDb);
        context->backupOpener()->setKeyring(
            std::make_unique<MemoryKeyring>(std::make_shared<MemoryKeyring::Entries>()));
        context->contacts()->setAllowed(true);
        AppWindow app(*context);
        BackupOpener& opener = *context->backupOpener();
        QTRY_COMPARE(apptest::visibleTexts(app.root()).count("Group 3"), 1);

        click(app.root(), "openBackupButton");  // the list's toolbar
        chooseFolderInDialog(app.backupDialog(), opener, devices);
        if (QTest::currentTestFailed())
            return;
        QTRY_COMPARE(opener.phase(), BackupOpener::Choosing);
        const QStringList texts = apptest::visibleTexts(app.root());
        for (const auto& [device, folder] :
             {std::pair{"Ann's iPhone", "AAAA"}, std::pair{"Ben's iPad", "BBBB"}}) {
            QVERIFY2(texts.contains(device), device);
            const backup::BackupSummary summary =
                backup::readBackupSummary(toFilesystemPath(devices + "/" + folder));
            QVERIFY(!lastBackupText(summary).isEmpty());
            QVERIFY2(texts.contains("Last backup " + lastBackupText(summary)), folder);
        }

        // The keyboard starts on the first row, the arrows move, Return opens.
        QQuickItem* first = apptest::findItem(app.root(), "backupRow");
        QVERIFY(first);
        QTRY_VERIFY(first->hasActiveFocus());
        const QString name = QAccessible::queryAccessibleInterface(first)->text(QAccessible::Name);
        QVERIFY2(name.startsWith("Ann's iPhone, Last backup "), qPrintable(name));
        QTest::keyClick(app.window.get(), Qt::Key_Down);
        QVERIFY(!first->hasActiveFocus());
        QVERIFY(QAccessible::queryAccessibleInterface(app.window->activeFocusItem())
                    ->text(QAccessible::Name)
                    .endsWith(", encrypted"));
        QTest::keyClick(app.window.get(), Qt::Key_Up);
        QVERIFY(first->hasActiveFocus());
        QTest::keyClick(app.window.get(), Qt::Key_Return);
        QTRY_COMPARE(apptest::visibleTexts(app.root()).count("Group 3"), 0);
        QTRY_COMPARE(apptest::visibleTexts(app.root()).count("Group 2"), 1);
        QCOMPARE(opener.phase(), BackupOpener::Closed);
        QCOMPARE(context->preferences()->messagesBackupFolder(), devices + "/AAAA");
        {
            // The next start opens an unencrypted backup by itself, without a question.
            auto next = environment.makeContext(QString());
            QVERIFY(!next->database()->isBackup());  // not on the starting thread
            QTRY_VERIFY(next->database()->isBackup());
            QVERIFY(next->database()->canRead());
            QCOMPARE(next->backupOpener()->phase(), BackupOpener::Closed);
        }

        // The backup's own address book names the unnamed chat's members.
        QVERIFY(context->contacts()->usingBackupAddressBook());
        QVERIFY(context->contacts()->source().contains("AddressBook.sqlitedb"));
        auto titled = [&] {
            const QStringList shown = apptest::visibleTexts(app.root());
            return std::any_of(shown.begin(), shown.end(),
                               [](const QString& t) { return t.contains("Ann Okafor 0"); });
        };
        QTRY_VERIFY2(titled(), qPrintable(apptest::visibleTexts(app.root()).join("|")));

        // Another source chosen in the settings takes over, and the backup's comes back on request.
        context->contacts()->chooseSource(
            QUrl::fromLocalFile(apptest::writeTextFile(environment.path("people.vcf"), "")));
        QVERIFY(!context->contacts()->usingBackupAddressBook());
        context->contacts()->useBackupAddressBook();
        QVERIFY(context->contacts()->usingBackupAddressBook());

        // A chat.db chosen afterwards wins again, and is what the next start reads.
        context->database()->choose(QUrl::fromLocalFile(chatDb));
        QTRY_COMPARE(apptest::visibleTexts(app.root()).count("Group 3"), 1);
        QVERIFY(context->preferences()->messagesBackupFolder().isEmpty());
    }

    // What cannot be opened is said in the sheet, and the gate stays.
    void aFolderWithoutABackupIsSaidAndAnotherCanBeChosen() {
        AppTestEnvironment environment;
        QDir().mkpath(environment.path("photos/2024"));
        auto context = environment.makeContext(environment.path("absent/chat.db"));
        AppWindow app(*context);
        BackupOpener& opener = *context->backupOpener();

        click(app.root(), "openBackupButton");
        chooseFolderInDialog(app.backupDialog(), opener, environment.path("photos"));
        if (QTest::currentTestFailed())
            return;
        QTRY_COMPARE(opener.phase(), BackupOpener::Failed);
        QQuickItem* message = apptest::findItem(app.root(), "backupMessage");
        QVERIFY(message);
        QVERIFY(message->property("text").toString().contains(environment.path("photos")));
        QVERIFY(apptest::findItem(app.root(), "accessGate"));
        QVERIFY(context->preferences()->messagesBackupFolder().isEmpty());

        click(app.root(), "chooseAnotherBackup");
        QTRY_VERIFY(app.backupDialog()->property("visible").toBool());
        QCOMPARE(opener.phase(), BackupOpener::Closed);
    }

    // A backup remembered from the last run that has turned hostile opens in
    // the background: the app starts, the sheet says why, the gate stays, and
    // another source can be chosen. The next start does the same, no crash.
    void aHostileRememberedBackupLetsTheAppStartAndSaysWhy_data() {
        QTest::addColumn<QByteArray>("manifest");
        QTest::newRow("garbage") << QByteArray("\x00\xffnot a property list at all");
        QByteArray nested = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\">";
        nested += QByteArray("<array>").repeated(500) + QByteArray("</array>").repeated(500);
        QTest::newRow("nested 500 deep") << nested + "</plist>";
    }
    void aHostileRememberedBackupLetsTheAppStartAndSaysWhy() {
        QFETCH(QByteArray, manifest);
        AppTestEnvironment environment;
        const QString folder = environment.path("backup");
        QDir().mkpath(folder);
        apptest::writeTextFile(folder + "/Manifest.plist", manifest.toStdString());
        apptest::writeTextFile(folder + "/Info.plist", manifest.toStdString());
        const QString chatDb =
            apptest::writeChatDatabase(environment.path("mac"), apptest::groupChats(1));
        environment.makeContext(QString())->preferences()->setMessagesBackupFolder(folder);

        for (int start = 0; start < 2; ++start) {
            auto context = environment.makeContext(QString());
            BackupOpener& opener = *context->backupOpener();
            // Nothing of the backup is read while the app is set up.
            QVERIFY(!context->database()->isBackup());
            QCOMPARE(context->database()->pendingBackupFolder(), folder);
            QCOMPARE(opener.phase(), BackupOpener::Closed);
            AppWindow app(*context);
            QVERIFY(apptest::findItem(app.root(), "accessGate"));

            QTRY_COMPARE(opener.phase(), BackupOpener::Failed);
            QQuickItem* message = apptest::findItem(app.root(), "backupMessage");
            QVERIFY(message);
            // Both lists are hostile; whichever is read first is named.
            QVERIFY2(message->property("text").toString().contains(
                         QRegularExpression("backup is damaged: .*(Manifest|Info)\\.plist")),
                     qPrintable(message->property("text").toString()));
            QVERIFY(apptest::findItem(app.root(), "chooseAnotherBackup"));
            QVERIFY(apptest::findItem(app.root(), "accessGate"));
            QVERIFY(!context->database()->canRead());
            if (start == 0)
                continue;

            click(app.root(), "cancelBackup");
            QCOMPARE(opener.phase(), BackupOpener::Closed);
            QVERIFY(apptest::findItem(app.root(), "accessGate"));
            context->database()->choose(QUrl::fromLocalFile(chatDb));
            QTRY_COMPARE(apptest::visibleTexts(app.root()).count("Group 1"), 1);
            QVERIFY(context->preferences()->messagesBackupFolder().isEmpty());
        }
    }

    // The chosen folder is searched on a pool thread: chooseFolder returns
    // before anything is read, the sheet waits, then lists the backups, of
    // which only the rows on screen are made.
    void aFolderIsSearchedInTheBackgroundAndOnlyShownRowsAreMade() {
        AppTestEnvironment environment;
        const QString devices = environment.path("Backup");
        const int backups = 1500;
        for (int i = 0; i < backups; ++i) {
            const QString folder = devices + QString::asprintf("/device-%04d", i);
            QVERIFY(QDir().mkpath(folder));
            apptest::writeTextFile(folder + "/Manifest.plist", "");
        }
        auto context = environment.makeContext(environment.path("absent/chat.db"));
        AppWindow app(*context);
        BackupOpener& opener = *context->backupOpener();
        QList<int> phases;
        connect(&opener, &BackupOpener::changed, this, [&] { phases.append(opener.phase()); });

        opener.chooseFolder(QUrl::fromLocalFile(devices));
        QCOMPARE(opener.phase(), BackupOpener::Opening);
        QCOMPARE(opener.backups()->count(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(opener.phase(), BackupOpener::Choosing, 30000);
        QCOMPARE(phases, (QList<int>{BackupOpener::Opening, BackupOpener::Choosing}));
        QCOMPARE(opener.backups()->count(), backups);

        QTRY_VERIFY(apptest::visibleTexts(app.root()).contains("device-0000"));
        const int made = itemsMade(app.root(), "backupRow");
        QVERIFY2(made > 0 && made < 100, qPrintable(QString::number(made)));

        // A later folder wins over a search still under way.
        opener.chooseFolder(QUrl::fromLocalFile(devices));
        opener.chooseFolder(QUrl::fromLocalFile(devices + "/device-0007"));
        QTRY_COMPARE(opener.phase(), BackupOpener::Failed);  // an empty Manifest.plist
        QVERIFY(opener.message().contains("device-0007"));
        QCOMPARE(opener.backups()->count(), 1);
    }

    // A keybag asking for the most rounds any backup may: seconds of work,
    // which Cancel stops, freeing the pool's thread for other tasks.
    void cancellingAnUnlockFreesItsThread() {
        AppTestEnvironment environment;
        const QString folder = environment.path("backup");
        history::writeBackup(toFilesystemPath(folder), toFilesystemPath(writeHistory(environment)),
                             backupOptions(kPassword, "Ann's iPhone", 1751328000));
        testing::setKeybagNumber(toFilesystemPath(folder), "DPIC",
                                 backup::Keybag::kMostPasswordIterations);
        auto context = environment.makeContext(environment.path("absent/chat.db"));
        BackupOpener& opener = *context->backupOpener();
        QThreadPool& pool = context->pools().userInitiated();

        opener.chooseFolder(QUrl::fromLocalFile(folder));
        QTRY_COMPARE(opener.phase(), BackupOpener::Password);
        QTRY_COMPARE(pool.activeThreadCount(), 0);
        opener.unlock(QString::fromStdString(kPassword), false);
        QCOMPARE(opener.phase(), BackupOpener::Unlocking);
        QCOMPARE(pool.activeThreadCount(), 1);
        opener.cancel();
        QCOMPARE(opener.phase(), BackupOpener::Closed);
        QTRY_COMPARE(pool.activeThreadCount(), 0);
        QVERIFY(!context->database()->isBackup());
    }

    // Without a keyring service, remembering fails with a message while the
    // backup opens and reads as usual.
    void rememberingWithoutAKeyringSaysSoAndReadsAnyway_data() {
        QTest::addColumn<bool>("desktopKeyring");
        QTest::newRow("a keyring that refuses") << false;
        QTest::newRow("the desktop keyring with no service") << true;
    }
    void rememberingWithoutAKeyringSaysSoAndReadsAnyway() {
        QFETCH(bool, desktopKeyring);
        AppTestEnvironment environment;
        const QString folder = environment.path("backup");
        history::writeBackup(toFilesystemPath(folder), toFilesystemPath(writeHistory(environment)),
                             backupOptions(kPassword, "Ann's iPhone", 1751328000));
        auto context = environment.makeContext(environment.path("absent/chat.db"));
        BackupOpener& opener = *context->backupOpener();
        if (!desktopKeyring) {
            opener.setKeyring(std::make_unique<MemoryKeyring>(
                std::make_shared<MemoryKeyring::Entries>(), QStringLiteral("no keyring here")));
        }
        ContentViewModel content;
        content.setContext(context.get());

        opener.chooseFolder(QUrl::fromLocalFile(folder));
        QTRY_COMPARE(opener.phase(), BackupOpener::Password);
        opener.unlock(QString::fromStdString(kPassword), true);
        QTRY_VERIFY_WITH_TIMEOUT(opener.phase() == BackupOpener::Notice, 30000);
        QVERIFY(opener.message().contains("You’ll be asked for the password next time"));
        QVERIFY2(opener.message().contains(desktopKeyring ? "no desktop keyring service is running"
                                                          : "no keyring here"),
                 qPrintable(opener.message()));
        QVERIFY(!opener.keyRemembered());
        QTRY_VERIFY(content.hasMessagesAccess());
        QTRY_COMPARE(content.chatList()->count(), 3);
        // Nothing but the preferences file was written beside them.
        QCOMPARE(QDir(environment.path("")).entryList(QDir::Files),
                 QStringList{"preferences.conf"});
        opener.cancel();
        QCOMPARE(opener.phase(), BackupOpener::Closed);
    }
};

QTEST_MAIN(BackupChoiceTest)
#include "backup_choice_test.moc"
