// The preview of what the language-model features send: built by the same
// code as the real requests, it carries exactly their text, names the
// gateway host and never the token, and sends nothing.
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtQml/QQmlExtensionPlugin>
#include <QtTest>
#include <nlohmann/json.hpp>

#include "app_test_support.h"
#include "contacts/contact_name_cache.h"
#include "detail/chat_detail_view_model.h"
#include "list/content_view_model.h"
#include "personality/personality_source.h"
#include "personality/request_preview.h"
#include "personality/request_preview_model.h"
#include "personality/text_pieces.h"
#include "shell/app_engine.h"
#include "store/demo_chat_thread.h"
#include "support/chat_db_fixture.h"
#include "support/loopback_http_server.h"

// Compares request previews with the requests really sent, using a small chat database and a
// loopback HTTP server in the gateway's place. initTestCase writes the settings and the database
// that later slots share; a test that sends queues its scripted replies first, then triggers the
// feature and reads back what the server recorded. The record grows over the whole run, so later
// tests count from a size taken beforehand, while the life analysis test expects it to be empty
// and has to come before other senders. The remaining slots check the sheet, the consent steps and
// the text helpers.
Q_IMPORT_QML_PLUGIN(VibeloomPlugin)

using namespace vibeloom;
using namespace vibeloom::app;
using test_support::LoopbackHttpServer;
using test_support::ScriptedReply;

namespace {

// Goes into the settings file and is later searched for in the shown texts. Both uses have to stay
// this one constant, or the search would prove nothing.
const std::string kToken = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

std::string answerWithText(const std::string& text) {
    // The content value is an array holding one object. With one pair of braces fewer it would
    // become an array of two two-element arrays, since json::array does not turn pairs into an
    // object.
    return nlohmann::json{{"id", "msg_1"},
                          {"type", "message"},
                          {"role", "assistant"},
                          {"content", nlohmann::json::array({{{"type", "text"}, {"text", text}}})},
                          {"stop_reason", "end_turn"}}
        .dump();
}

// A button of the window or of a sheet over it, once it is on screen.
QQuickItem* waitForItem(QQuickWindow& window, const QString& name) {
    // Assigned inside the polled condition, so the lookup that ends the wait also supplies the
    // result. It stays null when the item does not turn up before qWaitFor's time limit, which is
    // why a caller checks it.
    QQuickItem* item = nullptr;
    [[maybe_unused]] const bool shown =
        QTest::qWaitFor([&] { return (item = apptest::findItem(window.contentItem(), name)); });
    return item;
}

// The prompt a recorded request carried.
std::string promptOf(const test_support::RecordedRequest& request) {
    // Reads the first message's content as a plain string. The at() calls and get() throw when a
    // field is missing or has another type, so a request of a different shape ends the test
    // instead of comparing as empty.
    return nlohmann::json::parse(request.body)
        .at("messages")
        .at(0)
        .at("content")
        .get<std::string>();
}

// A QML item of the module inside a shown window, so layouts run.
struct Shown {
    QQuickWindow window;
    QQmlEngine engine;
    std::unique_ptr<QQuickItem> item;

    Shown(const QString& file, const QVariantMap& properties) {
        configureEngine(engine);
        item = apptest::createQmlItem(engine, file, properties);
        window.resize(1000, 800);
        // Sets the visual parent, which makes the item part of the window's scene but does not
        // hand over ownership; the unique_ptr still deletes it.
        item->setParentItem(window.contentItem());
        item->setSize(QSizeF(1000, 800));
        window.show();
    }
    // The item goes first, while the engine that created it and the window that shows it still
    // exist. Declaring it as the last member gives the same order, so keep it last if members are
    // added.
    ~Shown() { item.reset(); }

    // Searches from the window's root and not from the item, so a sheet laid over the item is
    // within reach too.
    QQuickItem* find(const QString& name) { return apptest::findItem(window.contentItem(), name); }
};

}  // namespace

class RequestPreviewTest : public QObject {
    Q_OBJECT

    QTemporaryDir home_;
    std::unique_ptr<LoopbackHttpServer> server_;
    std::filesystem::path databaseFile_;
    // Taken from the fixture before it is closed and used by later tests after the fixture object
    // is gone.
    MessagesSource database_;
    int64_t chatId_ = 0;

  private slots:
    // The settings are read once per process: point them at the loopback
    // server before anything reads them.
    void initTestCase() {
        QVERIFY(home_.isValid());
        server_ = std::make_unique<LoopbackHttpServer>();
        QVERIFY(QDir().mkpath(home_.filePath("config/vibeloom")));
        // Written after the server is created because the endpoint line needs its address.
        apptest::writeTextFile(
            home_.filePath("config/vibeloom/vibeloom.conf"),
            "[gateway]\nendpoint = " + server_->url() + "\ntoken = " + kToken + "\n");
        qputenv("XDG_CONFIG_HOME", home_.filePath("config").toUtf8());

        // A chat where Ada wrote the same line five times (so any sample of
        // it reads the same) and the user wrote enough for a life analysis.
        QVERIFY(QDir().mkpath(home_.filePath("db")));
        testing::ChatDbFixture fixture(home_.filePath("db").toStdString());
        chatId_ = fixture.addChat("chat1", "Trio");
        const int64_t ada = fixture.addHandle("+15550101");
        const int64_t bo = fixture.addHandle("+15550102");
        fixture.addParticipant(chatId_, ada);
        fixture.addParticipant(chatId_, bo);
        // The counts matter to later tests: Ada's five messages earn her a profile, Bo's two do
        // not, and with the user's six lines the chat holds 5 + 2 + 6 = 13 messages.
        fixture.addMessages(chatId_, ada, false, 5, "see you at eight");
        fixture.addMessages(chatId_, bo, false, 2, "ok");
        const char* mine[] = {
            "on my way",        "running late, sorry!",        "who has the tickets?",
            "that was amazing", "let's do it again next week", "home now"};
        // The user's lines carry handle 0 and the flag set to true. They all differ, so a shuffled
        // sample of them can change from one request to the next.
        for (const char* text : mine) fixture.addMessages(chatId_, 0, true, 1, text);
        databaseFile_ = fixture.path();
        database_ = fixture.source();
        fixture.close();
    }

    // Qt Test calls this before each test function. Dropping the cached names keeps one test's
    // lookups from deciding the names that the next one sees.
    void init() { ContactNameCache::shared().invalidate(); }

    void lifeAnalysisPreviewIsTheSentPrompt() {
        const RequestPreview preview =
            lifeAnalysisRequestPreview(ContactNameCache::shared().current(), database_);
        // The preview is built before the server has a reply queued, and the empty record checked
        // next shows that building it made no request.
        QCOMPARE(preview.requests.size(), size_t(1));
        QVERIFY(server_->requests().empty());  // building it sent nothing
        QCOMPARE(std::string(preview.route), std::string("life-analysis"));

        // Queued before the call, because lifeAnalysis hands back the finished result and so needs
        // the answer while it runs. The text under [ARCHETYPE] becomes the archetype checked
        // below.
        server_->enqueue(ScriptedReply::json(
            answerWithText("[ARCHETYPE]\nThe Planner\n[PERSONALITY]\nOn time.")));
        const std::optional<LifeAnalysis> analysis =
            corePersonalitySource().lifeAnalysis(ContactNameCache::shared().current(), database_);
        QVERIFY(analysis);
        QCOMPARE(analysis->archetype, std::string("The Planner"));
        const auto requests = server_->requests();
        QCOMPARE(requests.size(), size_t(1));
        // value_or turns a missing header into an empty string, so the comparison fails with a
        // readable message.
        QCOMPARE(requests.back().header("X-Endpoint").value_or(""), std::string(preview.route));
        QCOMPARE(promptOf(requests.back()), preview.requests.front().text);
    }

    void profilesPreviewHasTheSentPromptOfEveryMember() {
        const RequestPreview preview =
            profilesRequestPreview(chatId_, ContactNameCache::shared().current(), database_);
        QCOMPARE(preview.requests.size(), size_t(2));  // Ada and the user; Bo wrote too little
        // Earlier tests may have left requests in the record, so the new ones are found by
        // position: index before is the user's and before + 1 is Ada's, the same order as in the
        // preview.
        const size_t before = server_->requests().size();
        server_->enqueue(ScriptedReply::json(answerWithText("Punctual.")));
        server_->enqueue(ScriptedReply::json(answerWithText("Always late.")));
        const std::vector<PersonalityProfile> profiles = corePersonalitySource().profiles(
            chatId_, ContactNameCache::shared().current(), database_);
        QCOMPARE(profiles.size(), size_t(2));
        const auto requests = server_->requests();
        QCOMPARE(requests.size(), before + 2);

        // The user's sample is shuffled afresh for every request: the same
        // lines, in some order. Ada's five equal lines read the same in any order.
        auto lines = [](const std::string& prompt) {
            QStringList all = QString::fromStdString(prompt).split('\n');
            // Sorting keeps duplicates, so the comparison ignores order but still notices a line
            // that was lost, added or repeated: "b, a" and "a, b" match, "a, b" and "a, b, b" do
            // not.
            all.sort();
            return all;
        };
        QCOMPARE(lines(promptOf(requests[before])), lines(preview.requests[0].text));
        QCOMPARE(preview.requests[0].title, std::string("You (6 messages)"));
        QCOMPARE(promptOf(requests[before + 1]), preview.requests[1].text);
        // Ada is a variable name here, not a contact, so the title shows her number.
        QCOMPARE(preview.requests[1].title, std::string("+15550101 (5 messages)"));
    }

    void screenShowsHostSizeAndNoToken() {
        // Fixes how the character count is written whatever the machine's locale is. The default
        // holds for the whole process, so tests that run after this one get it as well.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        apptest::AppTestEnvironment environment;
        // The sheet receives a bare pointer to this context. Locals are destroyed in reverse
        // order, so declaring the context before the engine and the sheet keeps it alive until
        // both are gone.
        auto context = environment.makeContext(QString::fromStdString(databaseFile_.string()));
        QQmlEngine engine;
        configureEngine(engine);
        auto sheet = apptest::createQmlItem(
            engine, "personality/RequestPreviewSheet.qml",
            {{"appContext", QVariant::fromValue(context.get())}, {"feature", "lifeAnalysis"}});
        auto* model = sheet->property("previewModel").value<RequestPreviewModel*>();
        const size_t before = server_->requests().size();
        QTRY_VERIFY(!model->loading());
        QVERIFY(!model->hasError());
        QVERIFY(model->gatewayReady());
        QCOMPARE(model->requests().size(), 1);
        const QVariantMap request = model->requests().first().toMap();
        const QString text = request.value("text").toString();
        QCOMPARE(text, QString::fromStdString(lifeAnalysisRequestPreview(
                                                  ContactNameCache::shared().current(), database_)
                                                  .requests.front()
                                                  .text));
        // Counts code points through toUcs4, not UTF-16 units, so an emoji counts as one character
        // where QString::size would give two.
        QCOMPARE(request.value("charactersText").toString(),
                 QLocale().toString(text.toUcs4().size()) + " characters");
        QString joined;
        for (const QVariant& row : model->rows()) {
            // Rows of other kinds are skipped. The text rows have to join back to the full prompt
            // with no separator between them, so splitting for display may not drop even a line
            // break.
            if (row.toMap().value("kind") == "text")
                joined += row.toMap().value("text").toString();
        }
        QCOMPARE(joined, text);
        QVERIFY(model->destination().contains("127.0.0.1"));
        QVERIFY(model->destination().contains("life-analysis"));
        // Named: ranging over `temporary << more` would keep only a reference
        // to a list that dies before the loop runs.
        QStringList shownTexts = apptest::visibleTexts(sheet.get());
        // Taken from the model as well, so the search for the token covers them whether or not the
        // sheet has them on screen.
        shownTexts << model->destination() << text;
        for (const QString& shown : shownTexts)
            QVERIFY(!shown.contains(QString::fromStdString(kToken), Qt::CaseInsensitive));
        QCOMPARE(server_->requests().size(), before);
    }

    void piecesJoinBackToTheText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("pieceLength");
        // An empty text must give an empty list: a single empty piece would join back correctly
        // but fail the isEmpty check.
        QTest::newRow("empty") << QString() << 8;
        QTest::newRow("short") << "one line" << 8;
        QTest::newRow("lines") << "alpha\nbeta\ngamma\n\ndelta" << 8;
        // The first line has 26 letters, so the cut has to fall inside a line. The whole text is
        // 30 units, which takes at least four pieces of at most 8.
        QTest::newRow("a line longer than a piece") << "abcdefghijklmnopqrstuvwxyz\nend" << 8;
        // Seven letters fill units 1 to 7 and the first emoji takes units 8 and 9. A cut after 8
        // would split it, so the first piece has to end earlier.
        QTest::newRow("emoji across a cut") << QString::fromUtf8("abcdefg😂😂😂") << 8;
        QTest::newRow("emoji only, tiny pieces") << QString::fromUtf8("😂😂") << 1;
    }

    void piecesJoinBackToTheText() {
        QFETCH(QString, text);
        QFETCH(int, pieceLength);
        const QStringList pieces = textPieces(text, pieceLength);
        QCOMPARE(pieces.join(QString()), text);
        for (const QString& piece : pieces) {
            QVERIFY(!piece.isEmpty());
            // A piece ending in a high surrogate has left the other half of the character to the
            // next piece, and neither half can be drawn alone.
            QVERIFY(!piece.back().isHighSurrogate());
            // An emoji is two units long and cannot be divided, so with a piece length of 1 the
            // limit becomes 2.
            QVERIFY(piece.size() <= std::max(pieceLength, 2));
        }
    }

    // Right-to-left names are isolated in the shown copy only, so a line
    // keeps its direction and its numbers stay beside the right words.
    void rightToLeftRunsAreIsolatedForDisplay_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        // U+2068 opens an isolate whose direction comes from its first strong character, and
        // U+2069 closes it.
        const QString fsi(QChar(0x2068)), pdi(QChar(0x2069));
        const QString name = QString::fromUtf8("محمد الحسن");
        QTest::newRow("latin only") << "Mira Dubois — 2683 DMs"
                                    << "Mira Dubois — 2683 DMs";
        // One pair encloses both words of the name, including the space between them, but the
        // space before the dash stays outside.
        QTest::newRow("a name then its count")
            << name + " — 973 DMs" << fsi + name + pdi + " — 973 DMs";
        // The line break ends the first run, so each line gets its own closed pair.
        QTest::newRow("two lines, two runs")
            << name + "\n" + name + " x" << fsi + name + pdi + "\n" + fsi + name + pdi + " x";
        QTest::newRow("hebrew amid latin")
            << QString::fromUtf8("to שלום (5)")
            << "to " + fsi + QString::fromUtf8("שלום") + pdi + " (5)";
    }

    void rightToLeftRunsAreIsolatedForDisplay() {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(isolateRightToLeftRuns(text), shown);
    }

    // The sheet stays at its top while the texts arrive, title and close
    // button in view, in a window as small as the app's.
    void profilesSheetOpensAtItsTop() {
        apptest::AppTestEnvironment environment;
        auto context = environment.makeContext(QString::fromStdString(databaseFile_.string()));
        QQmlEngine engine;
        configureEngine(engine);
        QQuickWindow window;
        window.resize(560, 604);
        auto sheet = apptest::createQmlItem(engine, "personality/RequestPreviewSheet.qml",
                                            {{"appContext", QVariant::fromValue(context.get())},
                                             {"feature", "profiles"},
                                             {"chatId", QVariant::fromValue<qint64>(chatId_)}});
        sheet->setParentItem(window.contentItem());
        sheet->setSize(QSizeF(560, 604));
        window.show();
        // Without an exposed window no frames are drawn, and the frame counts below would time
        // out.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* model = sheet->property("previewModel").value<RequestPreviewModel*>();
        QTRY_VERIFY(!model->loading());
        QVERIFY(model->requests().size() > 0);
        QQuickItem* close = apptest::findItem(sheet.get(), "closePreview");
        QVERIFY(close);
        // Two more frames, so a layout pass after the texts arrived has run.
        QSignalSpy frames(&window, &QQuickWindow::frameSwapped);
        // Each frame is asked for and waited for in turn, since two update() calls made together
        // can be merged into one frame.
        window.update();
        QTRY_VERIFY(frames.count() >= 1);
        window.update();
        QTRY_VERIFY(frames.count() >= 2);
        QVERIFY(close->mapToItem(sheet.get(), QPointF(0, 0)).y() >= 0);
        QQuickItem* list = apptest::findItem(sheet.get(), "previewList");
        // A list view's content does not have to begin at 0: originY can move as delegates are
        // laid out, so the top is where contentY equals originY.
        QCOMPARE(list->property("contentY").toReal(), list->property("originY").toReal());
    }

    // Each feature sends nothing before the user's yes in its sheet, which
    // names where the messages go; the yes is kept, and taken back in the
    // settings it stops the next requests.
    void nothingIsSentBeforeTheUserSaysYes() {
        apptest::AppTestEnvironment environment;
        auto context = environment.makeContext(QString::fromStdString(databaseFile_.string()));
        const size_t before = server_->requests().size();
        QQmlEngine engine;
        configureEngine(engine);
        QQuickWindow window;
        window.resize(900, 800);
        // The 13 matches the messages the fixture wrote for this chat.
        const ChatValue trio(makeChatThread(chatId_, "chat1", std::string("Trio"), 13, 2,
                                            {"+15550101", "+15550102"},
                                            ContactNameCache::shared().current()));
        auto view = apptest::createQmlItem(engine, "detail/ChatDetailView.qml",
                                           {{"appContext", QVariant::fromValue(context.get())},
                                            {"chat", QVariant::fromValue(trio)}});
        view->setParentItem(window.contentItem());
        view->setSize(QSizeF(900, 800));
        window.show();
        auto* detail = view->property("viewModel").value<ChatDetailViewModel*>();
        detail->loadDetail();
        QTRY_VERIFY(!detail->loadingSummary());
        QTRY_VERIFY(detail->personality()->awaitingConsent());
        // Waiting for the user's yes is a state of its own and must not show as loading.
        QVERIFY(!detail->personality()->loadingPersonality());

        ContentViewModel list;
        list.setContext(context.get());
        list.yourProfile()->showYourProfile();
        QVERIFY(list.yourProfile()->awaitingConsent());
        QVERIFY(!list.yourProfile()->loadingYourProfile());
        QTest::qWait(300);  // a request on its way would have arrived by now
        QCOMPARE(server_->requests().size(), before);

        // Emits the button's clicked signal directly, with no mouse event, so the result does not
        // depend on where the layout put the button.
        QMetaObject::invokeMethod(waitForItem(window, "startProfilesButton"), "clicked");
        QQuickItem* allow = waitForItem(window, "consentAllowButton");
        QVERIFY(allow);
        const QString sheetText = apptest::visibleTexts(window.contentItem()).join('\n');
        for (const char* told :
             {"127.0.0.1", "up to 80 of their messages", "Preview what will be sent"})
            QVERIFY2(sheetText.contains(told), told);
        QCOMPARE(server_->requests().size(), before);
        // Two replies, one for the user and one for Ada. They are queued before the click because
        // the yes starts the requests.
        server_->enqueue(ScriptedReply::json(answerWithText("Punctual.")));
        server_->enqueue(ScriptedReply::json(answerWithText("Always late.")));
        QMetaObject::invokeMethod(allow, "clicked");
        QTRY_VERIFY(!detail->personality()->loadingPersonality());
        QCOMPARE(detail->personality()->personalityProfiles().size(), 2);
        QCOMPARE(server_->requests().size(), before + 2);
        QVERIFY(list.yourProfile()->awaitingConsent());  // each feature asks for itself
        // A new context over the same environment reads the answer back, which shows that it was
        // stored and not just held by the first context.
        QVERIFY(environment.makeContext(QString())->modelConsent()->profilesAllowed());

        // The life analysis asks in its own sheet: Not Now sends nothing, yes sends one request.
        Shown content("list/ContentView.qml", {{"appContext", QVariant::fromValue(context.get())}});
        QTRY_VERIFY(content.find("yourProfile"));
        QMetaObject::invokeMethod(content.find("yourProfile"), "clicked");
        QTRY_VERIFY(content.find("lifeConsent"));
        QVERIFY(apptest::visibleTexts(content.window.contentItem())
                    .join('\n')
                    .contains("with the names of the people who wrote"));
        QMetaObject::invokeMethod(content.find("consentDeclineButton"), "clicked");
        QTRY_VERIFY(!content.find("lifeConsent"));
        QCOMPARE(server_->requests().size(), before + 2);
        // Queued only after the refusal has been checked, so the one reply belongs to the second
        // visit, where the answer is yes.
        server_->enqueue(ScriptedReply::json(
            answerWithText("[ARCHETYPE]\nThe Planner\n[PERSONALITY]\nOn time.")));
        QMetaObject::invokeMethod(content.find("yourProfile"), "clicked");
        QTRY_VERIFY(content.find("consentAllowButton"));
        QMetaObject::invokeMethod(content.find("consentAllowButton"), "clicked");
        QTRY_COMPARE(server_->requests().size(), before + 3);
        QCOMPARE(server_->requests().back().header("X-Endpoint").value_or(""),
                 std::string("life-analysis"));

        // Taken back: the next visit waits again; the demo's fixed profiles need no yes.
        context->modelConsent()->setProfilesAllowed(false);
        // Loading again stands for the next visit. The profiles shown earlier do not carry the old
        // yes over, and the model goes back to waiting.
        detail->loadDetail();
        QTRY_VERIFY(detail->personality()->awaitingConsent());
        ChatDetailViewModel demo;
        demo.setContext(context.get());
        demo.setChat(ChatValue(store::demoChatThread()));
        demo.loadDetail();
        QTRY_VERIFY(!demo.personality()->loadingPersonality());
        QVERIFY(!demo.personality()->awaitingConsent());
        QVERIFY(!demo.personality()->personalityProfiles().isEmpty());
        // Gives a stray request time to reach the server, so that the unchanged count below means
        // something.
        QTest::qWait(300);
        QCOMPARE(server_->requests().size(), before + 3);
    }

    void demoChatSendsNothing() {
        // The id -1 takes the demo chat's path: no requests are listed, and nothingSent has to
        // hold a text in their place.
        const RequestPreview preview =
            profilesRequestPreview(-1, ContactNameCache::shared().current(), database_);
        QVERIFY(preview.requests.empty());
        QVERIFY(!preview.nothingSent.empty());
    }
};

QTEST_MAIN(RequestPreviewTest)
#include "request_preview_test.moc"
