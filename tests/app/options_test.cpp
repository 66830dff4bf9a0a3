// Starting the app: the command line, help and version before the toolkit,
// and which database the window opens.
#include <QtTest>
#include <vector>

#include "app_test_support.h"
#include "platform/preferences.h"
#include "shell/app_options.h"
#include "shell/database_location.h"
#include "store/messages_store.h"

using namespace vibeloom;
using namespace vibeloom::app;

class AppOptionsTest : public QObject {
    Q_OBJECT

  private slots:
    void commandLine_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("database");
        QTest::newRow("no flag") << QStringList{} << true << "";
        QTest::newRow("flag and path")
            << QStringList{"--messages-db", "/tmp/a b/chat.db"} << true << "/tmp/a b/chat.db";
        QTest::newRow("flag=path")
            << QStringList{"--messages-db=/x/chat.db"} << true << "/x/chat.db";
        QTest::newRow("flag without path") << QStringList{"--messages-db"} << false << "";
        QTest::newRow("empty path") << QStringList{"--messages-db="} << false << "";
        // A repeated flag is an error; neither the first nor the last path wins.
        QTest::newRow("twice") << QStringList{"--messages-db", "/a", "--messages-db", "/b"} << false
                               << "";
        QTest::newRow("other flag") << QStringList{"--verbose"} << false << "";
        QTest::newRow("lone path, as the desktop entry passes it")
            << QStringList{"/x/chat.db"} << true << "/x/chat.db";
        // A file URL is turned into a local path, which includes decoding: a%20b becomes "a b".
        QTest::newRow("lone file URL")
            << QStringList{"file:///x/a%20b/chat.db"} << true << "/x/a b/chat.db";
        // Two ways of naming a database at once are refused, even though either would do alone.
        QTest::newRow("path and flag")
            << QStringList{"/a/chat.db", "--messages-db", "/b"} << false << "";
        QTest::newRow("two paths") << QStringList{"/a/chat.db", "/b/chat.db"} << false << "";
    }
    void commandLine() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, accepted);
        QFETCH(QString, database);
        // The program name goes first because the parser expects the full argument list.
        const auto parsed = parseAppOptions(QStringList{"vibeloom"} + arguments);
        // Compared before the options are read, since a rejected line has none to dereference.
        QCOMPARE(parsed.options.has_value(), accepted);
        if (accepted)
            QCOMPARE(parsed.options->messagesDatabase, database);
        else
            QVERIFY(!parsed.error.isEmpty());
    }

    // Asked before the toolkit starts, so it must work from the raw argv.
    void helpAndVersionNeedNoToolkit() {
        // Takes the arguments by value because it puts the program name in front of them, as a
        // real argv has it.
        const auto ask = [](std::vector<const char*> args) {
            args.insert(args.begin(), "vibeloom");
            return informationRequested(static_cast<int>(args.size()), args.data());
        };
        QVERIFY(ask({"--help"})->contains("--messages-db PATH"));
        // The short flag is found after another argument too, not just in first place.
        QVERIFY(ask({"/x/chat.db", "-h"})->contains("--messages-db PATH"));
        QCOMPARE(*ask({"--version"}), QString("vibeloom " VIBELOOM_VERSION "\n"));
        // What follows --messages-db is its value, so this line asks for no help and the result is
        // empty.
        QVERIFY(!ask({"--messages-db", "--help"}));  // a file named "--help"
        QVERIFY(!ask({"/x/chat.db"}));
    }

    void databaseChoiceOrder() {
        apptest::AppTestEnvironment environment;
        Preferences preferences(environment.preferencesFile());
        QCOMPARE(DatabaseLocation(&preferences, {}).rememberedChatDbPath(), messagesDatabasePath());
        preferences.setMessagesDatabasePath("/chosen/chat.db");
        QCOMPARE(DatabaseLocation(&preferences, {}).rememberedChatDbPathText(),
                 QString("/chosen/chat.db"));
        DatabaseLocation flagged(&preferences, "/flag/chat.db");
        QCOMPARE(flagged.rememberedChatDbPathText(), QString("/flag/chat.db"));
        QSignalSpy changed(&flagged, &DatabaseLocation::sourceChanged);
        flagged.choose(QUrl::fromLocalFile("/picked/chat.db"));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(flagged.rememberedChatDbPathText(), QString("/picked/chat.db"));
        QCOMPARE(flagged.source().origin().description(), "/picked/chat.db");
        QCOMPARE(preferences.messagesDatabasePath(), QString("/picked/chat.db"));
    }
};

QTEST_MAIN(AppOptionsTest)
#include "options_test.moc"
