// The detail screen's activity: filled from the demo chat and from a chat.db,
// a failure shown in its own section, reloaded by the period picker, and the
// texts and chart rows it is drawn from.
#include <QScopeGuard>
#include <QtQml/QQmlExtensionPlugin>
#include <QtTest>
#include <functional>
#include <mutex>

#include "app_test_support.h"
#include "contacts/contact_name_cache.h"
#include "detail/activity_for_qml.h"
#include "detail/chat_detail_view_model.h"
#include "errors/domain_error.h"
#include "fake_chat_stats.h"
#include "shell/app_engine.h"
#include "store/demo_chat_thread.h"
#include "support/chat_db_fixture.h"

// Drives the detail screen's activity section and checks both what the QML shows and the data
// behind it. The screen tests build a context over a private folder, create the view from QML,
// call loadDetail on its view model and spin the event loop until the activity model stops
// loading; then they compare the model's map with the visible texts. Failures and late answers are
// staged with a FakeChatStats, while texts and chart rows are also checked by calling the
// conversion functions directly. The import links in the static QML module.
Q_IMPORT_QML_PLUGIN(VibeloomPlugin)

using namespace vibeloom;
using namespace vibeloom::app;
using apptest::AppTestEnvironment;
using apptest::FakeChatStats;

namespace {

// Unix time of 2001-01-01 00:00 UTC, the zero point of message dates in chat.db.
constexpr int64_t kMacEpoch = 978307200;

ChatValue someChat(int64_t id = 42) {
    return ChatValue(makeChatThread(id, "chat42", std::string("Book Club"), 100, 4, {"+15550101"},
                                    ContactNameCache::shared().current()));
}

// A first wave that answers at once, and the given activity.
FakeChatStats sourceWith(
    std::function<ChatActivity(int64_t, const FakeChatStats::Database&, const StatsPeriod&)>
        activity) {
    FakeChatStats source;
    source.summary = [](int64_t, const FakeChatStats::Database&) {
        return ChatSummary{3, 0, {makeShareRow("Ada", 3, 1.0)}};
    };
    source.givenRatios = source.receivedRatios = [](int64_t, const FakeChatStats::Database&) {
        return RatiosByKind{};
    };
    source.advancedStats = [](int64_t, const FakeChatStats::Database&) {
        return std::vector<PremiumStat>{};
    };
    source.activity = std::move(activity);
    return source;
}

MemberActivity member(std::string name, int64_t messages) {
    MemberActivity m;
    m.name = std::move(name);
    m.messages = messages;
    m.busiestDay = {{2025, 3, 4}, 1};
    return m;
}

// One month of `counts` messages per member, named "M1", "M2"... unless given.
ChatActivity oneMonth(const std::vector<int64_t>& counts, std::vector<std::string> names = {}) {
    // Every total is kept in step with the counts: {50, 40} gives M1 and M2, a month total of 90,
    // 90 messages overall and 90 in one heatmap cell. Row 1 is Tuesday and 2025-03-04 was a
    // Tuesday, so cell and busiest day agree.
    ChatActivity activity;
    ActivityMonth month{2025, 3, 0, {}};
    for (size_t i = 0; i < counts.size(); ++i) {
        // A names list shorter than counts is allowed; the members past its end fall back to their
        // number.
        const std::string name = i < names.size() ? names[i] : "M" + std::to_string(i + 1);
        activity.members.push_back(member(name, counts[i]));
        month.byMember.emplace_back(name, counts[i]);
        month.total += counts[i];
    }
    activity.months = {month};
    activity.messages = month.total;
    activity.heatmap[1][21] = month.total;
    activity.activeDays = activity.longestStreakDays = 1;
    activity.busiestDay = BusiestDay{{2025, 3, 4}, month.total};
    return activity;
}

// The engine and the context must outlive the returned item, so tests declare them first and the
// view last; locals are destroyed in reverse order.
std::unique_ptr<QQuickItem> detailView(QQmlEngine& engine, AppContext* context,
                                       const ChatValue& chat) {
    configureEngine(engine);
    return apptest::createQmlItem(
        engine, "detail/ChatDetailView.qml",
        {{"appContext", QVariant::fromValue(context)}, {"chat", QVariant::fromValue(chat)}});
}

ChatDetailViewModel* modelOf(QQuickItem* view) {
    return view->property("viewModel").value<ChatDetailViewModel*>();
}

QStringList sectionTexts(QQuickItem* view) {
    // A hidden or missing section gives an empty list, so a check that a text is absent passes
    // then too and needs a positive check beside it.
    return apptest::visibleTexts(apptest::findItem(view, QStringLiteral("activitySection")));
}

int64_t sumOf(const QVariantList& list, const char* key) {
    int64_t sum = 0;
    for (const QVariant& entry : list) sum += entry.toMap().value(key).toLongLong();
    return sum;
}

int64_t heatmapSum(const QVariantMap& activity) {
    int64_t sum = 0;
    for (const QVariant& row : activity.value("heatmap").toList())
        sum += sumOf(row.toMap().value("cells").toList(), "count");
    return sum;
}

QStringList namesOf(const QVariantList& list) {
    QStringList names;
    for (const QVariant& entry : list) names << entry.toMap().value("name").toString();
    return names;
}

int countItems(QQuickItem* root, const QString& objectName) {
    int count = 0;
    std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
        if (!item->isVisible())
            return;
        if (item->objectName() == objectName)
            ++count;
        for (QQuickItem* child : item->childItems()) walk(child);
    };
    walk(root);
    return count;
}

}  // namespace

class ActivitySectionTest : public QObject {
    Q_OBJECT

  private slots:
    // The expected texts are US English, with digits grouped as in "1,234", whatever the machine's
    // locale.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    // The name cache is one shared object for the whole process; clearing it before each test
    // keeps names from one test out of the next.
    void init() { ContactNameCache::shared().invalidate(); }

    void demoChatFillsChartsCardsAndEmoji() {
        AppTestEnvironment environment;
        auto context = environment.makeContext(environment.path("no-database.db"));
        QQmlEngine engine;
        auto view = detailView(engine, context.get(), ChatValue(store::demoChatThread()));
        ActivitySectionModel* activity = modelOf(view.get())->activity();
        modelOf(view.get())->loadDetail();
        // The wait spins the event loop, which the results need to get back to the UI thread. A
        // plain blocking sleep would not see the loading end.
        QTRY_VERIFY_WITH_TIMEOUT(!activity->loading(), 20000);
        QVERIFY(!activity->hasError());

        const QVariantMap shown = activity->activity();
        const QVariantList months = shown.value("months").toList();
        QVERIFY(months.size() > 1);
        // The same 847 messages are split once by month and once by weekday and hour, so both
        // splits must add up to it.
        QCOMPARE(sumOf(months, "total"), 847);
        QCOMPARE(heatmapSum(shown), 847);
        // Twelve members: the five busiest drawn on their own, the other seven as one.
        const QVariantList series = shown.value("series").toList();
        QCOMPARE(series.size(), 6);
        QCOMPARE(series.last().toMap().value("name").toString(), QString("Others"));
        for (const QVariant& month : months) {
            const QVariantList segments = month.toMap().value("segments").toList();
            QCOMPARE(sumOf(segments, "count"), month.toMap().value("total").toLongLong());
        }
        QCOMPARE(countItems(view.get(), "memberActivityCard"), 12);

        const QStringList texts = sectionTexts(view.get());
        QVERIFY(texts.contains("Activity"));
        QVERIFY(texts.contains("Messages per month"));
        QVERIFY(texts.contains("Others"));
        QVERIFY(texts.contains("🇺🇸"));
        // contains() on a list compares whole strings, so this needs a text that is exactly "41",
        // not one with 41 in it.
        QVERIFY(texts.contains("41"));
        QVERIFY(texts.filter(QRegularExpression("^847 messages on \\d+ days$")).size() == 1);
        QVERIFY(!texts.contains("No activity yet."));
        // What a screen reader is told about each chart.
        auto* chart = apptest::findItem(view.get(), "monthChart");
        QVERIFY(chart);
        QVERIFY(chart->parentItem()->property("description").toString().contains("847 in all"));
        auto* heatmap = apptest::findItem(view.get(), "hourHeatmap");
        QVERIFY(heatmap);
        QVERIFY(heatmap->parentItem()
                    ->property("description")
                    .toString()
                    .startsWith("Messages by weekday and hour"));
    }

    // A chat.db of two members over two months: the rows are read as the
    // store keeps them, and both members get a card.
    void fixtureChatFillsTheSection() {
        AppTestEnvironment environment;
        QDir().mkpath(environment.path("db"));
        testing::ChatDbFixture fixture(app::toFilesystemPath(environment.path("db")));
        const int64_t chat = fixture.addChat("chat1", std::string("Hikers"));
        const int64_t ada = fixture.addHandle("+15550101");
        fixture.addParticipant(chat, ada);
        // The second handle joins but never writes, so it is absent from the series and the member
        // list expected below.
        fixture.addParticipant(chat, fixture.addHandle("+15550102"));
        auto add = [&](const char* text, bool fromMe, int64_t unixSeconds) {
            testing::FixtureMessage message;
            message.chatId = chat;
            message.text = text;
            message.fromMe = fromMe;
            message.handleId = fromMe ? 0 : ada;
            // Seconds since 1970 become nanoseconds since 2001: march3 is 1741003200 - 978307200 =
            // 762696000 s, stored as 762696000000000000, which still fits in 64 bits.
            message.date = (unixSeconds - kMacEpoch) * 1'000'000'000;
            fixture.addMessage(message);
        };
        // Noon UTC keeps each message in its own month whatever the machine's time zone, so the
        // two-month split does not depend on where the test runs.
        const int64_t march3 = 1741003200;  // 2025-03-03 12:00 UTC
        const int64_t april7 = 1744027200;  // 2025-04-07 12:00 UTC
        add("morning 🔥", false, march3);
        // Sent 240 seconds after the other member's message, which is the "4 min" reply time
        // expected for "Me"; its two emoji and the one before make the fire count 3.
        add("🔥🔥", true, march3 + 240);
        // Almost 35 days after the last message, so it belongs to a second conversation.
        add("hi", false, april7);
        fixture.close();
        auto context = environment.makeContext(app::fromFilesystemPath(fixture.path()));
        QQmlEngine engine;
        auto view = detailView(
            engine, context.get(),
            ChatValue(makeChatThread(chat, "chat1", std::string("Hikers"), 3, 2, {"+15550101"},
                                     ContactNameCache::shared().current())));
        ActivitySectionModel* activity = modelOf(view.get())->activity();
        modelOf(view.get())->loadDetail();
        QTRY_VERIFY_WITH_TIMEOUT(!activity->loading(), 20000);
        QVERIFY2(!activity->hasError(), qPrintable(activity->error()));

        const QVariantMap shown = activity->activity();
        QCOMPARE(shown.value("months").toList().size(), 2);
        QCOMPARE(namesOf(shown.value("series").toList()), (QStringList{"+15550101", "Me"}));
        const QVariantList members = shown.value("members").toList();
        QCOMPARE(members.size(), 2);
        QCOMPARE(members[1].toMap().value("medianReplyText").toString(), QString("4 min"));
        QCOMPARE(members[0].toMap().value("conversationsText").toString(), QString("2"));
        const QStringList texts = sectionTexts(view.get());
        QVERIFY(texts.contains("3 messages on 2 days"));
        QVERIFY(texts.contains("🔥"));
        QVERIFY(texts.contains("3"));  // the fire emoji's count
        QVERIFY(texts.contains("4 min"));
    }

    // The section shows its own failure; the rest of the screen is unharmed.
    void failureShowsItsTextInTheSection() {
        AppTestEnvironment environment;
        auto context = environment.makeContext(environment.path("x.db"));
        context->setStatsSource(std::make_shared<FakeChatStats>(sourceWith(
            [](int64_t, const FakeChatStats::Database&, const StatsPeriod&) -> ChatActivity {
                throw DomainError(ErrorCode::activityRowsPrepare, ErrorKind::other,
                                  "no such column: m.date");
            })));
        QQmlEngine engine;
        auto view = detailView(engine, context.get(), someChat());
        ChatDetailViewModel* detail = modelOf(view.get());
        detail->loadDetail();
        QTRY_VERIFY(!detail->activity()->loading());
        QVERIFY(!detail->hasError());
        const QStringList texts = sectionTexts(view.get());
        QVERIFY(texts.contains("Error: no such column: m.date"));
        QVERIFY(!texts.contains("No activity yet."));
        QVERIFY(!apptest::findItem(view.get(), "monthChart"));
        // A null root would give an empty list as well; the error text found above proves the
        // section is there.
        QVERIFY(
            apptest::runningSpinners(apptest::findItem(view.get(), "activitySection")).isEmpty());
    }

    // A period choice reloads the section under that period; what the earlier
    // load delivers late never replaces it.
    void periodChoiceReloadsAndDropsTheEarlierLoad() {
        AppTestEnvironment environment;
        auto context = environment.makeContext(environment.path("x.db"));
        apptest::Latch allTimeHeld;
        std::mutex mutex;
        std::vector<StatsPeriod> periods;
        FakeChatStats source =
            sourceWith([&](int64_t, const FakeChatStats::Database&, const StatsPeriod& period) {
                {
                    // Recorded before the wait so the test can see that the all-time load has
                    // started, and in its own scope so the mutex is free while that load is held.
                    // Keeping it locked would block the year load and the test's polling.
                    std::lock_guard lock(mutex);
                    periods.push_back(period);
                }
                if (period.isAllTime()) {
                    allTimeHeld.wait();
                    return oneMonth({50, 40});
                }
                return oneMonth({7});
            });
        source.messageYears = [](int64_t, const FakeChatStats::Database&) {
            return std::vector<int>{2025};
        };
        context->setStatsSource(std::make_shared<FakeChatStats>(source));
        // QVERIFY leaves the function on failure; without this the worker would stay blocked in
        // wait(). A second release after the normal one does no harm, as it only adds permits.
        const auto releaseOnFailure = qScopeGuard([&] { allTimeHeld.release(); });
        QQmlEngine engine;
        auto view = detailView(engine, context.get(), someChat());
        ChatDetailViewModel* detail = modelOf(view.get());
        detail->loadDetail();
        QTRY_VERIFY(detail->periodChoices().size() == 3);
        // Makes sure the all-time load is running and held before the period changes; otherwise
        // there might be no earlier load to arrive late. The lambda holds the lock just for one
        // poll.
        QTRY_VERIFY([&] {
            std::lock_guard lock(mutex);
            return periods.size() == 1;
        }());
        detail->setPeriodIndex(2);  // the newest year, after "All time" and "Last 12 months"
        QTRY_VERIFY(!detail->activity()->loading());
        QVERIFY(sectionTexts(view.get()).contains("7 messages on 1 day"));
        allTimeHeld.release();
        QTRY_VERIFY([&] {
            std::lock_guard lock(mutex);
            return periods.size() == 2;
        }());
        // Something that must not happen cannot be polled for, so the late result of 50 + 40 = 90
        // messages gets 100 ms to show up before the text is checked again.
        QTest::qWait(100);
        QVERIFY(sectionTexts(view.get()).contains("7 messages on 1 day"));
        std::lock_guard lock(mutex);
        QCOMPARE(periods[1].kind, StatsPeriod::Kind::year);
        QCOMPARE(periods[1].year, 2025);
    }

    // QtTest pairs this with replyDurations by name and runs that slot once for each row. The rows
    // sit on both sides of each unit change: 59.5 s rounds to 60 and becomes "1 min"; 3569 s is
    // 59.48 min and stays "59 min", while 3570 s is 59.5 min and becomes "1 h".
    void replyDurations_data() {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("seconds") << 45.0 << "45 s";
        QTest::newRow("just under a minute") << 59.4 << "59 s";
        QTest::newRow("rounds up to a minute") << 59.5 << "1 min";
        QTest::newRow("minutes") << 240.0 << "4 min";
        QTest::newRow("just under an hour") << 3569.0 << "59 min";
        QTest::newRow("rounds up to an hour") << 3570.0 << "1 h";
        QTest::newRow("whole hours") << 7200.0 << "2 h";
        QTest::newRow("half hours") << 9000.0 << "2.5 h";
        QTest::newRow("the reply window") << 43200.0 << "12 h";
    }
    void replyDurations() {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(replyDurationText(seconds), text);
    }

    void heatmapCellTexts() {
        // Row 0 is Monday and row 6 Sunday; the hour after 23 wraps to 00:00, and a count of 1
        // takes the singular.
        QCOMPARE(heatmapCellText(1, 21, 134), QString("Tue 21:00–22:00 · 134 messages"));
        QCOMPARE(heatmapCellText(6, 23, 1), QString("Sun 23:00–00:00 · 1 message"));
        QCOMPARE(heatmapCellText(0, 0, 1234), QString("Mon 00:00–01:00 · 1,234 messages"));
        QCOMPARE(replyDurationText(std::nullopt), QString("—"));
    }

    // The five busiest members keep their colour; the rest add up to "Others",
    // and a right-to-left name is isolated where it is part of a sentence.
    void monthlySeriesAndDescriptions() {
        const ChatActivity activity =
            oneMonth({30, 20, 10, 9, 8, 2, 1}, {"דנה", "Bo", "Cy", "Di", "Ed", "Flo", "Gus"});
        // The counts add up to 80. Five members keep their own series, and the last two fold into
        // Others as 2 + 1 = 3, which starts at 30 + 20 + 10 + 9 + 8 = 77, where the five segments
        // before it end.
        const QVariantMap shown = activityForQml(activity);
        QCOMPARE(namesOf(shown.value("series").toList()),
                 (QStringList{"דנה", "Bo", "Cy", "Di", "Ed", "Others"}));
        const QVariantList segments =
            shown.value("months").toList().first().toMap().value("segments").toList();
        QCOMPARE(segments.size(), 6);
        QCOMPARE(segments.last().toMap().value("count").toLongLong(), 3);
        QCOMPARE(segments.last().toMap().value("start").toLongLong(), 77);
        const QString description = shown.value("monthsDescription").toString();
        // U+2068 and U+2069 open and close a directional isolate, which keeps a right-to-left name
        // from reordering the number after it. The series and the card's name stay bare, being
        // texts of their own.
        QVERIFY2(description.contains(QStringLiteral("\u2068דנה\u2069 30")),
                 qPrintable(description));
        QVERIFY(description.contains("Others 3."));
        const QVariantMap card = shown.value("members").toList().first().toMap();
        QCOMPARE(card.value("name").toString(), QString("דנה"));
        QVERIFY(card.value("description")
                    .toString()
                    .startsWith(QStringLiteral("\u2068דנה\u2069: 30 messages")));
        QVERIFY(shown.value("heatmapDescription")
                    .toString()
                    .contains("Busiest hour: Tue 21:00–22:00 · 80 messages"));
        QVERIFY(!activityForQml(ChatActivity{}).value("hasData").toBool());
    }
};

QTEST_MAIN(ActivitySectionTest)
#include "activity_section_test.moc"
