// A wrong chat.db never traps the user: the gate says what is wrong with the
// chosen path, and the chat list's error state leads back to the chooser.
#include <QQmlComponent>
#include <QQuickWindow>
#include <QtQml/QQmlExtensionPlugin>
#include <QtTest>

#include "app_test_support.h"
#include "list/content_view_model.h"
#include "shell/app_engine.h"
#include "shell/database_location.h"
#include "support/chat_db_fixture.h"

Q_IMPORT_QML_PLUGIN(VibeloomPlugin)

using namespace vibeloom;
using namespace vibeloom::app;
using apptest::AppTestEnvironment;

namespace {

// An SQLite file that opens but lacks the Messages tables.
QString writeOtherSqliteFile(const QString& folder) {
    QDir().mkpath(folder);
    testing::ChatDbFixture fixture(toFilesystemPath(folder), "other.db");
    fixture.exec("DROP TABLE chat");
    const QString path = fromFilesystemPath(fixture.path());
    fixture.close();
    return path;
}

void click(QQuickItem* root, const QString& objectName) {
    QQuickItem* button = apptest::findItem(root, objectName);
    QVERIFY2(button, qPrintable(objectName));
    QMetaObject::invokeMethod(button, "clicked");
}

// Answers the open file dialog as it does when the user picks a file: it
// closes, then says accepted with the file selected. The choice takes
// effect only once the dialog is gone, and never moves the closing dialog's
// folder (Qt 6.4's dialog crashes on that).
void chooseInDialog(QObject* dialog, AppContext& context, const QString& file) {
    QTRY_VERIFY(dialog->property("visible").toBool());
    QSignalSpy folderMoves(dialog, SIGNAL(currentFolderChanged()));
    const QString before = context.database()->rememberedChatDbPathText();
    QVERIFY(QMetaObject::invokeMethod(dialog, "close"));
    dialog->setProperty("selectedFile", QUrl::fromLocalFile(file));
    QVERIFY(QMetaObject::invokeMethod(dialog, "accepted"));
    QCOMPARE(context.database()->rememberedChatDbPathText(), before);
    QTRY_COMPARE(context.database()->rememberedChatDbPathText(), file);
    QVERIFY(!dialog->property("visible").toBool());
    QCOMPARE(folderMoves.count(), 0);
}

}  // namespace

class DatabaseChoiceTest : public QObject {
    Q_OBJECT

  private slots:
    void theGateSaysWhatIsWrongWithThePath_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("expected");  // after the path; empty: the gate adds nothing
        QTest::newRow("folder") << "folder"
                                << " is a folder, not a Messages database";
        QTest::newRow("empty file") << "empty"
                                    << " is not a Messages database";
        QTest::newRow("text file") << "text"
                                   << " is not a Messages database";
        QTest::newRow("missing") << "missing"
                                 << "";
    }
    void theGateSaysWhatIsWrongWithThePath() {
        QFETCH(QString, kind);
        QFETCH(QString, expected);
        AppTestEnvironment environment;
        const QString path = environment.path("chosen");
        if (kind == "folder")
            QDir().mkpath(path);
        if (kind == "empty")
            apptest::writeTextFile(path, "");
        if (kind == "text")
            apptest::writeTextFile(path, "BEGIN:VCARD\r\nEND:VCARD\r\n");
        auto context = environment.makeContext(path);

        QQmlEngine engine;
        configureEngine(engine);
        auto view = apptest::createQmlItem(engine, "list/ContentView.qml",
                                           {{"appContext", QVariant::fromValue(context.get())}});
        QVERIFY(apptest::findItem(view.get(), "accessGate"));
        QQuickItem* problem = apptest::findItem(view.get(), "databaseProblem");
        if (expected.isEmpty()) {
            QVERIFY(!problem);
        } else {
            QVERIFY(problem);
            QCOMPARE(problem->property("text").toString(), path + expected);
        }
    }

    // The chat.db read a moment ago disappears: the gate says it is gone.
    void aDatabaseRemovedWhileOpenIsNamed() {
        AppTestEnvironment environment;
        const QString database =
            apptest::writeChatDatabase(environment.path("elsewhere"), apptest::groupChats(1));
        auto context = environment.makeContext(database);
        QQmlEngine engine;
        configureEngine(engine);
        auto view = apptest::createQmlItem(engine, "list/ContentView.qml",
                                           {{"appContext", QVariant::fromValue(context.get())}});
        QTRY_VERIFY(apptest::findItem(view.get(), "chatListPage"));
        QVERIFY(QFile::remove(database));
        emit context->applicationActivated();
        QTRY_VERIFY(apptest::findItem(view.get(), "accessGate"));
        QQuickItem* problem = apptest::findItem(view.get(), "databaseProblem");
        QVERIFY(problem);
        QCOMPARE(problem->property("text").toString(),
                 database +
                     " is gone: it was moved or deleted while Vibeloom was open. Put it "
                     "back and click Retry, or choose another chat.db.");
    }

    void theListsErrorLeadsToAnotherDatabase() {
        AppTestEnvironment environment;
        auto context = environment.makeContext(writeOtherSqliteFile(environment.path("wrong")));
        QQmlEngine engine;
        configureEngine(engine);
        auto view = apptest::createQmlItem(engine, "list/ContentView.qml",
                                           {{"appContext", QVariant::fromValue(context.get())}});
        // The window's size: without one, a list makes at most one row.
        view->setSize(QSizeF(1040, 760));
        QSignalSpy chooser(view.get(), SIGNAL(chooseDatabase()));
        QTRY_VERIFY(apptest::findItem(view.get(), "chatLoadError"));

        click(view.get(), "chooseOtherDatabase");
        QCOMPARE(chooser.count(), 1);
        click(view.get(), "chooseDatabaseButton");  // the toolbar's, always there
        QCOMPARE(chooser.count(), 2);

        // What the file dialog does with the answer: the list loads from the new file.
        const QString good =
            apptest::writeChatDatabase(environment.path("good"), apptest::groupChats(2));
        context->database()->choose(QUrl::fromLocalFile(good));
        QTRY_VERIFY(!apptest::findItem(view.get(), "chatLoadError"));
        QTRY_COMPARE(apptest::visibleTexts(view.get()).count("Group 1"), 1);
        QVERIFY(!apptest::findItem(view.get(), "chooseOtherDatabase"));
    }

    // The whole window, with its real file dialog: each choice lies in
    // another folder than the one the dialog opened in.
    void choosingFilesInOtherFoldersThroughTheDialog() {
        AppTestEnvironment environment;
        auto context = environment.makeContext(environment.path("absent/chat.db"));
        QQmlEngine engine;
        configureEngine(engine);
        QQmlComponent component(&engine,
                                QUrl(QStringLiteral("qrc:/Vibeloom/qml/shell/VibeloomApp.qml")));
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        std::unique_ptr<QQuickWindow> window(
            qobject_cast<QQuickWindow*>(component.createWithInitialProperties(
                {{"appContext", QVariant::fromValue(context.get())}})));
        QVERIFY(window);
        QObject* dialog = window->findChild<QObject*>("databaseDialog");
        QVERIFY(dialog);
        QQuickItem* root = window->contentItem();

        const QString first =
            apptest::writeChatDatabase(environment.path("first"), apptest::groupChats(1));
        click(root, "openSettingsButton");
        chooseInDialog(dialog, *context, first);
        if (QTest::currentTestFailed())
            return;
        QTRY_COMPARE(apptest::visibleTexts(root).count("Group 1"), 1);

        const QString second =
            apptest::writeChatDatabase(environment.path("second"), apptest::groupChats(2));
        click(root, "chooseDatabaseButton");
        QCOMPARE(dialog->property("currentFolder").toUrl(),
                 QUrl::fromLocalFile(environment.path("first")));
        chooseInDialog(dialog, *context, second);
        if (QTest::currentTestFailed())
            return;
        QTRY_COMPARE(apptest::visibleTexts(root).count("Group 2"), 1);
    }
};

QTEST_MAIN(DatabaseChoiceTest)
#include "database_choice_test.moc"
