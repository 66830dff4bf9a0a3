// With a backup open, every screen reads the backup, never the chat.db that
// was chosen before it and is still remembered: the list, the detail
// screen's statistics and activity, the period choices, the personality
// profiles, the life analysis, the previews of what those send and Your Year.
#include <QtQml/QQmlExtensionPlugin>
#include <QtTest>
#include <functional>
#include <map>
#include <mutex>
#include <type_traits>

#include "app_test_support.h"
#include "backup_writer.h"
#include "contacts/contact_name_cache.h"
#include "detail/chat_detail_view_model.h"
#include "list/content_view_model.h"
#include "personality/request_preview_model.h"
#include "shell/app_engine.h"
#include "shell/database_location.h"
#include "support/chat_db_fixture.h"
#include "year/year_view_model.h"

// Two small histories are written that share a chat but differ in text and counts. One becomes an
// iPhone backup and is opened over the other, and the test then checks which of them was read. The
// evidence is of two kinds: what the view models end up showing, and which MessagesSource each
// calculation was handed. SourcesSeen gathers the second kind through wrapped functions and a
// wrapped ChatStatsSource, installed on the context before the screens are made. A second test
// counts list loads across window activations and a change of source.
Q_IMPORT_QML_PLUGIN(VibeloomPlugin)

using namespace vibeloom;
using namespace vibeloom::app;
using apptest::AppTestEnvironment;

namespace {

// Unix seconds at 2001-01-01 00:00 UTC, where the dates in chat.db start.
constexpr int64_t kMacEpoch = 978307200;
// Noon UTC, so the few minutes added to it stay on one calendar day for local offsets from UTC-12
// to UTC+11.
constexpr int64_t kMarch3 = 1741003200;  // 2025-03-03 12:00 UTC

// The same chat (same ROWID, same name) in two histories that differ in
// every message: `days` days of Ada's `text`, and the user's own lines.
QString writeHistory(const QString& folder, const std::string& text, int adaMessages, int days,
                     int mine) {
    QDir().mkpath(folder);
    testing::ChatDbFixture fixture(toFilesystemPath(folder));
    const int64_t chat = fixture.addChat("chat1", std::string("Hikers"));
    const int64_t ada = fixture.addHandle("+15550101");
    fixture.addParticipant(chat, ada);
    // These two take part but send nothing, so every received message is Ada's.
    for (const char* other : {"+15550102", "+15550103"})
        fixture.addParticipant(chat, fixture.addHandle(other));
    auto add = [&](const std::string& body, bool fromMe, int64_t unixSeconds) {
        testing::FixtureMessage message;
        message.chatId = chat;
        message.text = body;
        message.fromMe = fromMe;
        // The user has no handle row, so own messages carry 0.
        message.handleId = fromMe ? 0 : ada;
        // Nanoseconds since 2001: kMarch3 becomes 762696000 * 10^9, about 7.6e17, which fits in an
        // int64_t.
        message.date = (unixSeconds - kMacEpoch) * 1'000'000'000;
        fixture.addMessage(message);
    };
    // Ada's messages go round the days while the minute keeps rising, so no two share a time. With
    // 12 messages over 2 days, message 0 falls on 3 March at 12:00, message 1 on 4 March at 12:01
    // and message 11 on 4 March at 12:11. `days` must not be 0, as it is a divisor.
    for (int i = 0; i < adaMessages; ++i) add(text, false, kMarch3 + (i % days) * 86400 + i * 60);
    // Own lines are one second apart on the first day, so they raise the message count but never
    // the number of days. The trailing number makes each one a different text.
    for (int i = 0; i < mine; ++i) add("me, " + text + " " + std::to_string(i), true, kMarch3 + i);
    // The fixture is closed before the path is handed out, so the caller copies or opens a
    // database that is no longer being written.
    const QString path = fromFilesystemPath(fixture.path());
    fixture.close();
    return path;
}

// Every history a screen handed to the core, on whatever thread it ran.
class SourcesSeen {
  public:
    // Wraps a function in one of the same signature that notes its arguments and then calls it. R
    // and Args are deduced from a std::function, so callers wrap their lambdas in one first. The
    // wrapper keeps a bare `this`, so this object must be alive whenever the wrapper runs.
    template <typename R, typename... Args>
    std::function<R(Args...)> watch(std::string name, std::function<R(Args...)> call) {
        return [this, name, call](Args... args) {
            (note(name, args), ...);
            return call(args...);
        };
    }
    // Takes an argument of whatever type, so a whole argument pack can be passed through it; those
    // that are not a MessagesSource compile to nothing. The type must match exactly once const and
    // reference are stripped, so a derived type would go unrecorded.
    template <typename T>
    void note(const std::string& name, const T& argument) {
        if constexpr (std::is_same_v<std::decay_t<T>, MessagesSource>) {
            std::lock_guard lock(mutex_);
            seen_[name].push_back(argument);
        }
    }
    // Returns a copy made under the lock, so the caller can walk it while other threads still add
    // notes.
    std::map<std::string, std::vector<MessagesSource>> seen() const {
        std::lock_guard lock(mutex_);
        return seen_;
    }

  private:
    // Mutable so that the const seen() can lock it.
    mutable std::mutex mutex_;
    std::map<std::string, std::vector<MessagesSource>> seen_;
};

// The core's statistics, noting the history each load and each of its
// calls that read apart from the load's shared scans were handed.
class WatchedStats : public ChatStatsSource {
  public:
    explicit WatchedStats(SourcesSeen& sources) : sources_(sources) {}
    // Notes the history, then wraps the core's own load, so the figures on screen are real ones
    // and only the handing over is observed.
    std::shared_ptr<DetailLoad> openLoad(int64_t chatId, std::shared_ptr<LoadNames> names,
                                         const MessagesSource& database,
                                         const StatsPeriod& period) const override {
        sources_.note("statistics", database);
        return std::make_shared<Load>(core_->openLoad(chatId, names, database, period), database,
                                      sources_);
    }

  private:
    // Passes every call on to the core's load. Only the two calls that read on their own leave a
    // note, under their own names, with the history the load was opened with.
    class Load final : public DetailLoad {
      public:
        Load(std::shared_ptr<DetailLoad> core, MessagesSource database, SourcesSeen& sources)
            : core_(std::move(core)), database_(std::move(database)), sources_(sources) {}
        ChatSummary summary() override { return core_->summary(); }
        RatiosByKind givenRatios() override { return core_->givenRatios(); }
        RatiosByKind receivedRatios() override { return core_->receivedRatios(); }
        std::vector<PremiumStat> advancedStats() override { return core_->advancedStats(); }
        // These functions come from the core's load, so running them adds no note here.
        std::vector<std::function<void()>> scansAhead() override { return core_->scansAhead(); }
        std::optional<std::vector<int>> messageYears() override {
            sources_.note("years", database_);
            return core_->messageYears();
        }
        std::optional<ChatActivity> activity() override {
            sources_.note("activity", database_);
            return core_->activity();
        }

      private:
        const std::shared_ptr<DetailLoad> core_;
        const MessagesSource database_;
        SourcesSeen& sources_;
    };
    const std::shared_ptr<const ChatStatsSource> core_ = coreChatStatsSource();
    SourcesSeen& sources_;
};

}  // namespace

class BackupInForceTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        // The test compares displayed text such as "18 messages on 2 days", which must not vary
        // with the machine's language.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // The bus address leads nowhere, so no desktop keyring is reached.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vibeloom-test-bus");
    }
    // Runs before each test function. The name cache is shared by the whole process, so names from
    // one test could otherwise show up in the next.
    void init() { ContactNameCache::shared().invalidate(); }

    void everyScreenReadsTheOpenBackupNotTheRememberedChatDb() {
        AppTestEnvironment environment;
        // The counts differ in every figure checked below: here 5 received and 8 sent, 13 in all
        // on 1 day; on the phone 12 received and 6 sent, 18 in all on 2 days.
        const QString chatDb = writeHistory(environment.path("mac"), "from the mac", 5, 1, 8);
        const QString phone = writeHistory(environment.path("phone"), "from the phone", 12, 2, 6);
        const QString folder = environment.path("Backup/AAAA");
        history::BackupOptions options;
        options.passwordRounds = 1000;
        options.keyRounds = 10;
        history::writeBackup(toFilesystemPath(folder), toFilesystemPath(phone), options);
        // With the phone's own database gone, its messages can come only from the backup.
        QVERIFY(QDir(environment.path("phone")).removeRecursively());

        auto context = environment.makeContext(QString());
        apptest::allowLanguageModel(*context);
        context->database()->choose(QUrl::fromLocalFile(chatDb));
        // The folder holds one backup and no password was set, so there is nothing to pick or
        // unlock before it opens.
        context->backupOpener()->chooseFolder(QUrl::fromLocalFile(folder));
        QTRY_VERIFY(context->database()->isBackup());
        // The chat.db is still the one remembered, and still readable.
        QCOMPARE(context->database()->rememberedChatDbPathText(), chatDb);
        // Without this the test would prove little: a screen could not read an unreadable chat.db
        // by mistake.
        QVERIFY(canReadMessagesStore(
            MessagesSource::chatDb(context->database()->rememberedChatDbPath())));

        SourcesSeen sources;
        context->setStatsSource(std::make_shared<WatchedStats>(sources));
        PersonalitySource personality;
        // The two personality functions return empty results, since only the history they are
        // handed matters here.
        personality.profiles = sources.watch(
            "profiles",
            std::function([](int64_t, const DisplayNames&, const PersonalitySource::Database&) {
                return std::vector<PersonalityProfile>{};
            }));
        personality.lifeAnalysis = sources.watch(
            "life analysis",
            std::function([](const DisplayNames&, const PersonalitySource::Database&) {
                return std::optional<LifeAnalysis>{};
            }));
        context->setPersonalitySource(personality);

        // The list: the backup's 18 rows, not the chat.db's 11.
        ContentViewModel content;
        content.setContext(context.get());
        content.loadChatList();
        QTRY_COMPARE(content.chatList()->count(), 1);
        QTRY_VERIFY(!content.isLoadingChats());
        // The wait above left exactly one chat, so front() is valid. The copy's id is used again
        // for the profile preview.
        const ChatThread chat = content.chatList()->chats().front();
        QCOMPARE(chat.messageCount, 18);

        // The detail screen, each of its sections.
        QQmlEngine engine;
        configureEngine(engine);
        auto view = apptest::createQmlItem(engine, "detail/ChatDetailView.qml",
                                           {{"appContext", QVariant::fromValue(context.get())},
                                            {"chat", QVariant::fromValue(ChatValue(chat))}});
        // Taken from the view itself, so the test drives the same object whose sections it then
        // reads.
        auto* detail = view->property("viewModel").value<ChatDetailViewModel*>();
        detail->loadDetail();
        QTRY_VERIFY_WITH_TIMEOUT(!detail->activity()->loading(), 20000);
        QTRY_VERIFY(!detail->loadingPremium() && !detail->personality()->loadingPersonality());
        QVERIFY2(!detail->hasError(), qPrintable(detail->error()));
        QVERIFY2(!detail->activity()->hasError(), qPrintable(detail->activity()->error()));
        QCOMPARE(detail->totalMessages(), 18);
        const QStringList activityTexts =
            apptest::visibleTexts(apptest::findItem(view.get(), "activitySection"));
        // Ada's 12 messages fall on 3 and 4 March and the user's 6 on 3 March, which makes 18 on 2
        // days.
        QVERIFY2(activityTexts.contains("18 messages on 2 days"),
                 qPrintable(activityTexts.join("|")));
        QTRY_VERIFY(detail->periodChoices().size() == 3);  // all time, 12 months, 2025

        content.yourProfile()->loadYourProfile();
        QTRY_VERIFY(!content.yourProfile()->loadingYourProfile());

        // Your Year: the phone's 6 sent and 12 received, not the mac's 8 and 5.
        YearViewModel year;
        // Unlike the personality functions, this one does the real calculation, because its totals
        // are checked below.
        year.setYearFunction(sources.watch(
            "your year", std::function([](const MessagesSource& source, const StatsPeriod& period) {
                return yearInMessages(source, DisplayNames(), period);
            })));
        year.setContext(context.get());
        year.load();
        QTRY_VERIFY_WITH_TIMEOUT(year.periodKnown() && !year.loading(), 20000);
        QVERIFY2(!year.hasError(), qPrintable(year.error()));
        const QVariantList totals = year.year().value("totals").toList();
        QCOMPARE(totals.value(0).toMap().value("value").toString(), QString("6"));
        QCOMPARE(totals.value(1).toMap().value("value").toString(), QString("12"));

        // What the language-model features would send: the phone's lines.
        RequestPreviewModel preview;
        preview.setContext(context.get());
        // Each row pairs a preview with a text its requests must contain and one they must not.
        // The life analysis is told apart by the number of the user's own messages, 6 against 8.
        const struct {
            std::function<void()> show;
            QString phone, mac;
        } previews[] = {
            {[&] { preview.previewProfiles(chat.id); }, "from the phone", "from the mac"},
            {[&] { preview.previewLifeAnalysis(); }, "(6 messages total", "(8 messages total"},
        };
        for (const auto& p : previews) {
            p.show();
            QTRY_VERIFY(!preview.loading());
            QVERIFY2(!preview.hasError(), qPrintable(preview.error()));
            // The requests are joined, so the phone's text may stand in any of them while the
            // mac's must be missing from all.
            QString sent;
            for (const QVariant& request : preview.requests())
                sent += request.toMap().value("text").toString();
            QVERIFY2(sent.contains(p.phone), qPrintable(p.phone));
            QVERIFY2(!sent.contains(p.mac), qPrintable(p.mac));
        }

        const auto seen = sources.seen();
        for (const char* name :
             {"statistics", "years", "activity", "profiles", "life analysis", "your year"}) {
            // A calculation that never ran must fail here; without an entry there would be no
            // source to compare.
            QVERIFY2(seen.contains(name), name);
            for (const MessagesSource& source : seen.at(name)) {
                // Addresses are compared, not contents: each recorded copy must share its origin
                // object with the source now in force.
                QVERIFY2(&source.origin() == &context->database()->source().origin(), name);
            }
        }
    }

    // An open backup is a fixed copy: coming back to the window reads its list
    // again only when another backup (or a chat.db) has taken its place.
    void comingBackReadsTheBackupsListOnlyForAnotherSource() {
        AppTestEnvironment environment;
        const QString phone = writeHistory(environment.path("phone"), "from the phone", 12, 2, 6);
        const QString folder = environment.path("Backup/AAAA");
        history::BackupOptions options;
        options.passwordRounds = 1000;
        options.keyRounds = 10;
        history::writeBackup(toFilesystemPath(folder), toFilesystemPath(phone), options);
        // The context starts on the very chat.db the backup was made from, so that file is kept
        // here and chosen again at the end.
        auto context = environment.makeContext(phone);
        ContentViewModel content;
        content.setContext(context.get());
        int reads = 0;
        bool loading = false;
        connect(&content, &ContentViewModel::listStateChanged, this, [&] {
            // Counts only the change from idle to loading, so repeated signals during one load add
            // nothing: states true, true, false, true make 2 reads.
            reads += content.isLoadingChats() && !loading;
            loading = content.isLoadingChats();
        });
        context->backupOpener()->chooseFolder(QUrl::fromLocalFile(folder));
        QTRY_VERIFY(context->database()->isBackup());
        QTRY_VERIFY(reads > 0 && !content.isLoadingChats());
        // Taken once the list is idle, and compared as a baseline because the start and the
        // opening may each have caused reads.
        const int afterOpening = reads;
        emit context->applicationActivated();
        emit context->applicationActivated();
        QCOMPARE(reads, afterOpening);

        // A new source must raise the count again, which also shows that the counter still works
        // after the quiet activations.
        context->database()->choose(QUrl::fromLocalFile(phone));
        QTRY_VERIFY(reads > afterOpening && !content.isLoadingChats());
    }
};

// The test class is declared in a .cpp file, so its generated moc code has to be included after
// it.
QTEST_MAIN(BackupInForceTest)
#include "backup_in_force_test.moc"
