// The personality screens: what each block shows in which state, the
// progress schedule, trait bars, Your Profile runs, profile results that
// come too late, and the text shown when no gateway is set up.
#include <QAccessible>
#include <QQuickWindow>
#include <QtQml/QQmlExtensionPlugin>
#include <QtTest>
#include <atomic>
#include <cmath>

#include "app_test_support.h"
#include "contacts/contact_name_cache.h"
#include "detail/chat_detail_view_model.h"
#include "errors/domain_error.h"
#include "fake_chat_stats.h"
#include "list/content_view_model.h"
#include "personality/gateway_setup.h"
#include "personality/personality_screen_rules.h"
#include "personality/personality_source.h"
#include "personality/your_profile_model.h"
#include "shell/app_engine.h"
#include "support/chat_db_fixture.h"

// Tests the personality screens at three depths: rule functions called directly, single QML items
// inside a small shown window, and view models fed by replaceable data sources. Most model tests
// put a lambda in place of the real statistics or profile source, so no message file is read and
// the timing is under the test's control. Those lambdas run on worker threads while the test
// thread goes on, which is why counters are atomic and latches hold a run back. Results come back
// through the event loop, so tests wait for them with retrying checks.
Q_IMPORT_QML_PLUGIN(VibeloomPlugin)

using namespace vibeloom;
using namespace vibeloom::app;
using apptest::AppTestEnvironment;
using apptest::FakeChatStats;

namespace {

// Sixty-four lower-case hex digits. The letters among them matter: upper-casing the token has to
// produce a different one.
const std::string kToken = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

// The name doubles as id, so two profiles in one list need different names. The descriptor is
// built from it too: "Ada" gives "Ada keeps the chat alive.", which the detail screen test looks
// for.
PersonalityProfile profileNamed(const std::string& name, int messages, double warmth = 0.5) {
    PersonalityProfile profile;
    profile.id = name;
    profile.name = name;
    profile.messageCount = messages;
    profile.warmth = warmth;
    profile.descriptor = name + " keeps the chat alive.";
    return profile;
}

// The form in which QML receives a profile, with the count already turned into text. A key that
// does not match what the card reads is not caught by the compiler; it arrives as undefined.
QVariantMap profileForScreen(const QString& name, const QString& messagesText,
                             const QString& descriptor) {
    return {{"name", name},
            {"messagesText", messagesText},
            {"descriptor", descriptor},
            {"warmth", 0.9},
            {"expressiveness", 0.4},
            {"verbosity", 0.2},
            {"curiosity", 0.6},
            {"enthusiasm", 0.3}};
}

// Tests rely on the order, You before Ada.
QVariantList twoProfiles() {
    return {profileForScreen("You", "12 msgs", "Dry wit."),
            profileForScreen("Ada", "40 msgs", "Loud.")};
}

QVariantMap someAnalysis(const QString& archetype = "The Quiet Catalyst") {
    return {{"archetype", archetype},
            {"personality", "Warm and sharp."},
            {"timeline", "2019: school."},
            {"foresight", "More travel."},
            {"patterns", "Checks in."},
            {"messageCount", 1234},
            {"dateRange", "Mar 2019 – Jun 2025"},
            {"warmth", 0.7},
            {"expressiveness", 0.4},
            {"verbosity", 0.3},
            {"curiosity", 0.6},
            {"enthusiasm", 0.5}};
}

// A QML item of the module inside a shown window, so layouts run.
struct Shown {
    QQuickWindow window;
    QQmlEngine engine;
    std::unique_ptr<QQuickItem> item;

    Shown(const QString& file, const QVariantMap& properties, QSizeF size = {700, 900}) {
        // The engine has to be configured before it creates an item from the module.
        configureEngine(engine);
        item = apptest::createQmlItem(engine, file, properties);
        window.resize(size.toSize());
        // This sets the visual parent only; the unique_ptr still owns the item. Nothing ties the
        // item's size to the window's, so it is set separately.
        item->setParentItem(window.contentItem());
        item->setSize(size);
        window.show();
    }
    // The item goes while its engine and the content item it hangs from still exist.
    ~Shown() { item.reset(); }

    QQuickItem* find(const QString& name) { return apptest::findItem(item.get(), name); }
    bool shows(const QString& name) { return find(name) != nullptr; }
};

// Texts of visible text edits (selectable texts), which visibleTexts leaves out.
QStringList visibleEditTexts(QQuickItem* root) {
    QStringList texts;
    // A std::function rather than auto, so that the lambda can call itself by name.
    std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
        // In Qt Quick the children of an invisible item are invisible too, so the whole branch can
        // be skipped.
        if (!item || !item->isVisible())
            return;
        // Asked by class name because the C++ class behind TextEdit is not part of Qt's public
        // headers.
        if (item->inherits("QQuickTextEdit"))
            texts.append(item->property("text").toString());
        // A parent is visited before its children, and children in their stored order. The sheet
        // test depends on this when it compares the complete list.
        for (QQuickItem* child : item->childItems()) walk(child);
    };
    walk(root);
    return texts;
}

ChatValue bookClub() {
    return ChatValue(makeChatThread(42, "chat42", std::string("Book Club"), 100, 4, {"+15550101"},
                                    ContactNameCache::shared().current()));
}

FakeChatStats quickStats() {
    FakeChatStats source;
    source.summary = [](int64_t, const FakeChatStats::Database&) {
        return ChatSummary{10, 3, {makeShareRow("Ada", 10, 1.0)}};
    };
    source.givenRatios = [](int64_t, const FakeChatStats::Database&) { return RatiosByKind{}; };
    source.receivedRatios = source.givenRatios;
    source.advancedStats = [](int64_t, const FakeChatStats::Database&) {
        return std::vector<PremiumStat>{};
    };
    return source;
}

PersonalitySource profilesAnswering(std::function<std::vector<PersonalityProfile>()> answer) {
    PersonalitySource source;
    source.profiles = [answer](int64_t, const DisplayNames&, const PersonalitySource::Database&) {
        return answer();
    };
    return source;
}

}  // namespace

class PersonalityScreensTest : public QObject {
    Q_OBJECT

    QTemporaryDir config_;

  private slots:
    void initTestCase() {
        // No vibeloom.conf: the gateway is not set up in this process.
        QVERIFY(config_.isValid());
        // Applies to the whole process, so it is set once, before any test can look for the
        // settings file. The directory is removed with config_ when the test object goes.
        qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
    }

    void init() { ContactNameCache::shared().invalidate(); }

    // The rows fix the precedence: loading beats an error, an error beats content as well as
    // emptiness, and emptiness counts only when neither of the others holds.
    void bodyRulesPreferLoadingThenErrorThenEmpty_data() {
        QTest::addColumn<bool>("loading");
        QTest::addColumn<bool>("error");
        QTest::addColumn<bool>("empty");
        QTest::addColumn<int>("body");
        using B = personality_screen::Body;
        QTest::newRow("all at once") << true << true << false << int(B::loading);
        QTest::newRow("loading, nothing yet") << true << false << true << int(B::loading);
        QTest::newRow("error over content") << false << true << false << int(B::error);
        QTest::newRow("error over none") << false << true << true << int(B::error);
        QTest::newRow("none") << false << false << true << int(B::empty);
        QTest::newRow("content") << false << false << false << int(B::content);
    }

    // Both blocks, with the same table: the item each state puts on screen.
    void bodyRulesPreferLoadingThenErrorThenEmpty() {
        QFETCH(bool, loading);
        QFETCH(bool, error);
        QFETCH(bool, empty);
        QFETCH(int, body);
        QCOMPARE(int(personality_screen::bodyFor(loading, error, empty)), body);

        const QStringList sectionItems{"personalityLoadingCard", "personalityErrorBlock",
                                       "personalityEmpty", "personalityCard"};
        Shown section("personality/PersonalityProfilesSection.qml",
                      {{"isLoading", loading},
                       {"hasError", error},
                       {"error", "Gateway said no"},
                       {"profiles", empty ? QVariantList{} : twoProfiles()}});
        for (int i = 0; i < sectionItems.size(); ++i)
            QCOMPARE(section.shows(sectionItems[i]), i == body);

        const QStringList sheetItems{"lifeLoadingCard", "lifeErrorBlock", "lifeEmpty",
                                     "regenerate"};
        Shown sheet("personality/YourPersonalitySheet.qml",
                    {{"isLoading", loading},
                     {"hasError", error},
                     {"error", "Gateway said no"},
                     {"hasAnalysis", !empty},
                     {"analysis", empty ? QVariantMap{} : someAnalysis()}});
        for (int i = 0; i < sheetItems.size(); ++i) QCOMPARE(sheet.shows(sheetItems[i]), i == body);
        QCOMPARE(sheet.shows("regenerateAfterError"), body == int(personality_screen::Body::error));
        if (body == int(personality_screen::Body::error)) {
            QSignalSpy regenerate(sheet.item.get(), SIGNAL(regenerate()));
            QMetaObject::invokeMethod(apptest::findItem(sheet.item.get(), "regenerateAfterError"),
                                      "clicked");
            QCOMPARE(regenerate.size(), 1);
        }
        // The preview is there whatever the body.
        QVERIFY(section.shows("previewProfilesButton"));
        QVERIFY(sheet.shows("previewLifeAnalysisButton"));
    }

    void sheetShowsTheSectionsInOrderAndTheArchetypeOnlyWhenGiven() {
        Shown sheet("personality/YourPersonalitySheet.qml",
                    {{"hasAnalysis", true}, {"analysis", someAnalysis()}});
        QStringList texts = apptest::visibleTexts(sheet.item.get());
        const QStringList titles{"Who You Are", "Your Story So Far", "Where You're Headed",
                                 "Your Patterns"};
        qsizetype last = -1;
        for (const QString& title : titles) {
            QVERIFY2(texts.indexOf(title) > last, qPrintable(title));
            last = texts.indexOf(title);
        }
        QVERIFY(texts.contains("The Quiet Catalyst"));
        QVERIFY(texts.contains("Show underlying signals"));
        QCOMPARE(visibleEditTexts(sheet.item.get()),
                 (QStringList{"Warm and sharp.", "2019: school.", "More travel.", "Checks in."}));

        Shown plain("personality/YourPersonalitySheet.qml",
                    {{"hasAnalysis", true}, {"analysis", someAnalysis("")}});
        QVERIFY(!plain.shows("archetype"));
    }

    // The rows sit on both sides of each change: 2 and 3, 6 and 7, 126 and 127 seconds. The
    // remaining time is 127 minus the elapsed seconds, so 7 gives 120 and 126 gives 1; at 127 the
    // count would reach zero and words take over.
    void progressTextsFollowTheFixedSchedule_data() {
        QTest::addColumn<int>("elapsed");
        QTest::addColumn<QString>("stage");
        QTest::addColumn<QString>("remaining");
        const QString reading = "Reading your full message history…";
        const QString grouping = "Grouping messages by time period…";
        const QString writing = "Claude Sonnet is writing your analysis…";
        QTest::newRow("0 s") << 0 << reading << "";
        QTest::newRow("2 s") << 2 << reading << "";
        QTest::newRow("3 s") << 3 << grouping << "";
        QTest::newRow("6 s") << 6 << grouping << "";
        QTest::newRow("7 s") << 7 << writing << "~120s remaining";
        QTest::newRow("126 s") << 126 << writing << "~1s remaining";
        QTest::newRow("127 s") << 127 << writing << "finishing up…";
    }

    void progressTextsFollowTheFixedSchedule() {
        QFETCH(int, elapsed);
        QFETCH(QString, stage);
        QFETCH(QString, remaining);
        QCOMPARE(personality_screen::stageText(elapsed), stage);
        QCOMPARE(personality_screen::remainingText(elapsed), remaining);

        Shown card("personality/LifeAnalysisLoadingCard.qml", {{"elapsed", elapsed}}, {600, 100});
        const QStringList texts = apptest::visibleTexts(card.item.get());
        QVERIFY(texts.contains(QString::number(elapsed) + "s elapsed"));
        QTRY_COMPARE(card.find("stageText")->property("text").toString(), stage);
        QCOMPARE(texts.contains("·"), !remaining.isEmpty());
        QCOMPARE(card.shows("remainingText"), !remaining.isEmpty());
    }

    void loadingCardCountsSecondsFromZero() {
        Shown card("personality/LifeAnalysisLoadingCard.qml", {}, {600, 100});
        QVERIFY(apptest::visibleTexts(card.item.get()).contains("0s elapsed"));
        QTRY_VERIFY_WITH_TIMEOUT(apptest::visibleTexts(card.item.get()).contains("1s elapsed"),
                                 3000);
    }

    // Not a number has a row of its own because comparisons with it are false, so a clamp written
    // as two comparisons can let it through. It has to end as an empty bar.
    void traitBarFillsToTheClampedValue_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("fill");
        QTest::newRow("above one") << 1.4 << 1.0;
        QTest::newRow("negative") << -0.2 << 0.0;
        QTest::newRow("not a number") << std::nan("") << 0.0;
        QTest::newRow("half") << 0.5 << 0.5;
    }

    void traitBarFillsToTheClampedValue() {
        QFETCH(double, value);
        QFETCH(double, fill);
        Shown bar("personality/TraitBar.qml",
                  {{"label", "Warmth"}, {"value", value}, {"color", QColor("orange")}}, {400, 20});
        QQuickItem* track = bar.find("traitTrack");
        QQuickItem* filled = bar.find("traitFill");
        QTRY_COMPARE(track->width(), 400.0 - 96 - 8);
        QCOMPARE(filled->width(), track->width() * fill);
    }

    // A profile card keeps name at the left and count at the right when the
    // name is Hebrew (drawn: the first dark pixels of the header line start
    // at the card's inner margin).
    void aHebrewNameStartsAtTheCardsLeftEdge() {
        Shown card("personality/PersonalityCardView.qml",
                   {{"profile", profileForScreen("\u05D3\u05D5\u05D3 \u05DB\u05D4\u05DF", "12 msgs",
                                                 "Dry wit.")}},
                   {400, 160});
        QVERIFY(QTest::qWaitForWindowExposed(&card.window));
        QQuickItem* name = card.find("profileName");
        QQuickItem* count = card.find("profileCount");
        QVERIFY(name && count);
        QTRY_VERIFY(count->mapToItem(card.item.get(), QPointF(0, 0)).x() > 300);
        const QImage image = card.window.grabWindow();
        QVERIFY(!image.isNull());
        const QRectF line = name->mapRectToItem(card.item.get(), name->boundingRect());
        const QColor background = image.pixelColor(4, int(line.center().y()));
        int first = -1;
        for (int x = 4; x < int(line.right()) && first < 0; ++x) {
            for (int y = int(line.top()); y < int(line.bottom()) && first < 0; ++y) {
                const QColor c = image.pixelColor(x, y);
                if (std::abs(c.lightness() - background.lightness()) > 90)
                    first = x;
            }
        }
        const int innerMargin = 12;
        QVERIFY2(first >= innerMargin && first < innerMargin + 16,
                 qPrintable(QString("first ink at %1").arg(first)));
    }

    void eachCardTogglesItsOwnBars() {
        Shown section("personality/PersonalityProfilesSection.qml", {{"profiles", twoProfiles()}});
        QStringList texts = apptest::visibleTexts(section.item.get());
        QCOMPARE(texts.count("Show signals"), 2);
        QVERIFY(!section.shows("traitBars"));
        QVERIFY(texts.contains("12 msgs"));
        // Each name is drawn as its own bidirectional run.
        QVERIFY(texts.indexOf("\u2068You\u2069") < texts.indexOf("\u2068Ada\u2069"));
        QVERIFY(texts.indexOf("\u2068You\u2069") >= 0);

        // A screen reader hears whose signals each toggle shows.
        QQuickItem* firstToggle = section.find("signalsToggle");
        QCOMPARE(QAccessible::queryAccessibleInterface(firstToggle)->text(QAccessible::Name),
                 QString("Show signals for You"));
        QMetaObject::invokeMethod(firstToggle, "clicked");
        QTRY_VERIFY(section.shows("traitBars"));
        QCOMPARE(QAccessible::queryAccessibleInterface(firstToggle)->text(QAccessible::Name),
                 QString("Hide signals for You"));
        texts = apptest::visibleTexts(section.item.get());
        QCOMPARE(texts.count("Hide signals"), 1);
        QCOMPARE(texts.count("Show signals"), 1);
        QCOMPARE(texts.count("Warmth"), 1);
    }

    void everyPressOfYourProfileRunsAnAnalysis() {
        AppTestEnvironment environment;
        auto context = environment.makeContext(environment.path("x.db"));
        apptest::allowLanguageModel(*context);
        apptest::Latch firstRun;
        auto releaseOnExit = qScopeGuard([&firstRun] { firstRun.release(); });
        std::atomic<int> runs{0};
        PersonalitySource source;
        source.lifeAnalysis =
            [&](const DisplayNames&,
                const PersonalitySource::Database&) -> std::optional<LifeAnalysis> {
            const int run = ++runs;
            if (run == 1)
                firstRun.wait();
            LifeAnalysis analysis;
            analysis.archetype = "Run " + std::to_string(run);
            analysis.messageCount = 1234;
            analysis.dateRange = "Mar 2019 – Jun 2025";
            return analysis;
        };
        context->setPersonalitySource(source);
        YourProfileModel entry;
        entry.setContext(context.get());
        QVERIFY(entry.loadingYourProfile());  // the sheet opens loading
        QCOMPARE(entry.subtitle(), QString("Built from your messages across all chats and DMs."));

        entry.showYourProfile();
        QTRY_COMPARE(runs.load(), 1);  // the first run has started and waits
        entry.showYourProfile();
        QVERIFY(entry.showingYourProfile());
        QVERIFY(entry.loadingYourProfile());
        QTRY_COMPARE(runs.load(), 2);
        // Only the newest run counts; the older one is still running.
        QTRY_VERIFY(!entry.loadingYourProfile());
        QCOMPARE(entry.yourAnalysis().value("archetype").toString(), QString("Run 2"));
        QCOMPARE(entry.subtitle(), QString("1234 messages · Mar 2019 – Jun 2025"));
        firstRun.release();
        context->pools().utility().waitForDone();
        QTest::qWait(50);
        QCOMPARE(entry.yourAnalysis().value("archetype").toString(), QString("Run 2"));

        entry.loadYourProfile();  // Regenerate forgets the shown analysis at once
        QVERIFY(entry.loadingYourProfile());
        QVERIFY(!entry.hasAnalysis());
        QTRY_COMPARE(runs.load(), 3);
        QTRY_VERIFY(!entry.loadingYourProfile());
    }

    void yourProfileButtonLeadsTheToolbarAndOpensTheSheet() {
        AppTestEnvironment environment;
        auto context = environment.makeContext(
            apptest::writeChatDatabase(environment.path("messages"), apptest::groupChats(2)));
        apptest::allowLanguageModel(*context);
        std::atomic<int> runs{0};
        PersonalitySource source;
        source.lifeAnalysis =
            [&runs](const DisplayNames&,
                    const PersonalitySource::Database&) -> std::optional<LifeAnalysis> {
            ++runs;
            return std::nullopt;
        };
        context->setPersonalitySource(source);
        Shown content("list/ContentView.qml", {{"appContext", QVariant::fromValue(context.get())}},
                      {1200, 800});
        QTRY_VERIFY(content.shows("chatListPage"));
        QQuickItem* yourProfile = content.find("yourProfile");
        QVERIFY(yourProfile);
        QCOMPARE(yourProfile->property("text").toString(), QString("👤 Your Profile"));
        QCOMPARE(yourProfile->property("tooltip").toString(),
                 QString("See your personality profile across all chats"));
        QTRY_VERIFY(yourProfile->x() > 0);
        QVERIFY(yourProfile->x() < content.find("demo")->x());
        QVERIFY(content.find("demo")->x() < content.find("retry")->x());

        QMetaObject::invokeMethod(yourProfile, "clicked");
        auto* entry = content.item->property("viewModel").value<ContentViewModel*>()->yourProfile();
        QVERIFY(entry->showingYourProfile());
        QTRY_COMPARE(runs.load(), 1);
        QQuickItem* sheetLoader = content.find("yourProfileSheetLoader");
        QVERIFY(sheetLoader && sheetLoader->property("item").value<QObject*>());
        QTRY_VERIFY(!entry->loadingYourProfile());
    }

    void yourProfileShowsFailureOrNothing() {
        AppTestEnvironment environment;
        auto context = environment.makeContext(environment.path("x.db"));
        apptest::allowLanguageModel(*context);
        bool fail = true;
        PersonalitySource source;
        source.lifeAnalysis =
            [&fail](const DisplayNames&,
                    const PersonalitySource::Database&) -> std::optional<LifeAnalysis> {
            if (fail)
                throw AnthropicClient::APIError("Gateway error (502)");
            return std::nullopt;
        };
        context->setPersonalitySource(source);
        YourProfileModel entry;
        entry.setContext(context.get());
        entry.showYourProfile();
        QTRY_VERIFY(!entry.loadingYourProfile());
        QCOMPARE(entry.yourProfileError(), QString("Gateway error (502)"));
        QVERIFY(!entry.hasAnalysis());

        fail = false;
        entry.loadYourProfile();
        QVERIFY(!entry.hasError());
        QTRY_VERIFY(!entry.loadingYourProfile());
        QVERIFY(!entry.hasError());
        QVERIFY(!entry.hasAnalysis());
        QCOMPARE(entry.subtitle(), QString("Built from your messages across all chats and DMs."));
    }

    // The profiles do not depend on the statistics' period: choosing one keeps
    // them, and a choice made before the first summary still loads them once.
    void aPeriodChoiceLoadsTheProfilesOnceAndKeepsThem() {
        AppTestEnvironment environment;
        auto context = environment.makeContext(environment.path("x.db"));
        apptest::allowLanguageModel(*context);
        context->setStatsSource(std::make_shared<FakeChatStats>(quickStats()));
        std::atomic<int> runs{0};
        context->setPersonalitySource(profilesAnswering([&runs] {
            ++runs;
            return std::vector<PersonalityProfile>{profileNamed("Ada", 40)};
        }));
        ChatDetailViewModel detail;
        detail.setContext(context.get());
        detail.setChat(bookClub());
        detail.loadDetail();
        detail.setPeriodIndex(1);  // "Last 12 months", before the first summary arrives
        QTRY_VERIFY(!detail.loadingSummary() && !detail.personality()->loadingPersonality());
        QCOMPARE(detail.personality()->personalityProfiles().size(), 1);

        detail.setPeriodIndex(0);
        QTRY_VERIFY(!detail.loadingSummary());
        QVERIFY(!detail.personality()->loadingPersonality());
        QCOMPARE(detail.personality()->personalityProfiles().size(), 1);
        QTest::qWait(50);
        QCOMPARE(runs.load(), 1);
    }

    void detailScreenShowsProfilesThenTheirFailure() {
        AppTestEnvironment environment;
        auto context = environment.makeContext(environment.path("x.db"));
        apptest::allowLanguageModel(*context);
        context->setStatsSource(std::make_shared<FakeChatStats>(quickStats()));
        bool fail = false;
        context->setPersonalitySource(
            profilesAnswering([&fail]() -> std::vector<PersonalityProfile> {
                if (fail)
                    throw AnthropicClient::APIError("The gateway refused the app token");
                return {profileNamed("You", 12), profileNamed("Ada", 40)};
            }));
        Shown screen("detail/ChatDetailView.qml",
                     {{"appContext", QVariant::fromValue(context.get())},
                      {"chat", QVariant::fromValue(bookClub())}},
                     {1000, 3000});
        auto* detail = screen.item->property("viewModel").value<ChatDetailViewModel*>();
        detail->loadDetail();
        QVERIFY(detail->personality()->loadingPersonality());
        QVERIFY(screen.shows("personalityLoadingCard"));
        QTRY_VERIFY(!detail->personality()->loadingPersonality());
        QCOMPARE(detail->personality()->personalityProfiles().size(), 2);
        QStringList texts = apptest::visibleTexts(screen.item.get());
        QVERIFY(texts.contains("Personality Profiles"));
        QVERIFY(texts.contains("40 msgs"));
        QVERIFY(visibleEditTexts(screen.item.get()).contains("Ada keeps the chat alive."));

        fail = true;
        detail->loadDetail();
        QTRY_VERIFY(detail->personality()->hasPersonalityError());
        QVERIFY(!detail->personality()->loadingPersonality());
        QVERIFY(detail->personality()->personalityProfiles().isEmpty());
        QVERIFY(apptest::visibleTexts(screen.item.get()).contains("Generation failed"));
        QVERIFY(visibleEditTexts(screen.item.get()).contains("The gateway refused the app token"));
    }

    void firstWaveFailureEndsThePersonalityLoading() {
        AppTestEnvironment environment;
        auto context = environment.makeContext(environment.path("x.db"));
        apptest::allowLanguageModel(*context);
        FakeChatStats stats = quickStats();
        stats.summary = [](int64_t, const FakeChatStats::Database&) -> ChatSummary {
            throw DomainError(ErrorCode::reactionStatsOpen, ErrorKind::notFound,
                              "unable to open database file");
        };
        context->setStatsSource(std::make_shared<FakeChatStats>(stats));
        std::atomic<int> calls{0};
        context->setPersonalitySource(profilesAnswering([&calls] {
            ++calls;
            return std::vector<PersonalityProfile>{};
        }));
        ChatDetailViewModel detail;
        detail.setContext(context.get());
        detail.setChat(bookClub());
        detail.loadDetail();
        QTRY_VERIFY(detail.hasError());
        QVERIFY(!detail.personality()->loadingPersonality());
        QVERIFY(!detail.personality()->hasPersonalityError());
        QTest::qWait(50);
        QCOMPARE(calls.load(), 0);
    }

    void profilesForAGoneOrEarlierScreenAreDropped() {
        AppTestEnvironment environment;
        auto context = environment.makeContext(environment.path("x.db"));
        apptest::allowLanguageModel(*context);
        context->setStatsSource(std::make_shared<FakeChatStats>(quickStats()));
        apptest::Latch slow;
        auto releaseOnExit = qScopeGuard([&slow] { slow.release(); });
        std::atomic<int> calls{0};
        std::atomic<int> finished{0};
        context->setPersonalitySource(profilesAnswering([&]() {
            const int call = ++calls;
            if (call != 2)
                slow.wait();
            ++finished;
            return std::vector<PersonalityProfile>{profileNamed("Call " + std::to_string(call), 5)};
        }));

        {
            ChatDetailViewModel gone;
            gone.setContext(context.get());
            gone.setChat(bookClub());
            gone.loadDetail();
            QTRY_COMPARE(calls.load(), 1);
        }  // the screen goes away while its profiles are written

        ChatDetailViewModel detail;
        detail.setContext(context.get());
        detail.setChat(bookClub());
        detail.loadDetail();
        QTRY_COMPARE(calls.load(), 2);
        QTRY_VERIFY(!detail.personality()->loadingPersonality());
        detail.loadDetail();  // shown again: a third run that is held back
        QTRY_COMPARE(calls.load(), 3);
        QVERIFY(detail.personality()->loadingPersonality());
        QVERIFY(detail.personality()->personalityProfiles().isEmpty());

        slow.release();
        QTRY_COMPARE(finished.load(), 3);
        QTRY_VERIFY(!detail.personality()->loadingPersonality());
        const QVariantList profiles = detail.personality()->personalityProfiles();
        QCOMPARE(profiles.size(), 1);
        QCOMPARE(profiles.first().toMap().value("name").toString(), QString("Call 3"));
        context->pools().utility().waitForDone();
        QCoreApplication::processEvents();
    }

    // The settings take back each feature's yes on its own.
    void settingsTakeBackEachConsent() {
        AppTestEnvironment environment;
        auto context = environment.makeContext(environment.path("x.db"));
        apptest::allowLanguageModel(*context);
        QQmlEngine engine;
        configureEngine(engine);
        QQmlComponent component(&engine, QUrl("qrc:/Vibeloom/qml/shell/VibeloomApp.qml"));
        std::unique_ptr<QObject> window(component.createWithInitialProperties(
            {{"appContext", QVariant::fromValue(context.get())}}));
        QVERIFY2(window, qPrintable(component.errorString()));
        auto* root = qobject_cast<QQuickWindow*>(window.get())->contentItem();
        emit context->contacts()->settingsRequested();
        QQuickItem* profilesRow = nullptr;
        QTRY_VERIFY((profilesRow = apptest::findItem(root, "profilesConsentRow")));
        QVERIFY(apptest::visibleTexts(profilesRow).contains("Personality profiles: may send"));
        QMetaObject::invokeMethod(apptest::findItem(profilesRow, "takeBackButton"), "clicked");
        QVERIFY(!context->modelConsent()->profilesAllowed());
        QVERIFY(context->modelConsent()->lifeAnalysisAllowed());
        QTRY_VERIFY(!apptest::findItem(profilesRow, "takeBackButton"));
        QQuickItem* lifeRow = apptest::findItem(root, "lifeAnalysisConsentRow");
        QMetaObject::invokeMethod(apptest::findItem(lifeRow, "takeBackButton"), "clicked");
        QVERIFY(!environment.makeContext(QString())->modelConsent()->lifeAnalysisAllowed());
    }

    void missingGatewayNamesTheFileAndBothKeys() {
        // The real pipeline on a chat with one qualifying member, without vibeloom.conf.
        AppTestEnvironment environment;
        QVERIFY(QDir().mkpath(environment.path("db")));
        testing::ChatDbFixture fixture(environment.path("db").toStdString());
        const int64_t chat = fixture.addChat("chat1", "Trio");
        const int64_t ada = fixture.addHandle("+15550101");
        fixture.addParticipant(chat, ada);
        fixture.addMessages(chat, ada, false, 6, "see you at eight");
        fixture.close();
        auto context = environment.makeContext(QString::fromStdString(fixture.path().string()));
        apptest::allowLanguageModel(*context);
        context->setStatsSource(std::make_shared<FakeChatStats>(quickStats()));
        ChatDetailViewModel detail;
        detail.setContext(context.get());
        detail.setChat(
            ChatValue(makeChatThread(chat, "chat1", std::string("Trio"), 6, 1, {"+15550101"},
                                     ContactNameCache::shared().current())));
        detail.loadDetail();
        QTRY_VERIFY_WITH_TIMEOUT(!detail.personality()->loadingPersonality(), 20000);
        const QString error = detail.personality()->personalityError();
        for (const char* part : {"vibeloom/vibeloom.conf", "[gateway]", "endpoint", "token"})
            QVERIFY2(error.contains(part), qPrintable(error));
    }

    void setupProblemsNeverShowTheToken_data() {
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("mentions");
        QTest::newRow("nothing set") << ""
                                     << ""
                                     << "set endpoint and token under [gateway]";
        QTest::newRow("token only")
            << "" << QString::fromStdString(kToken) << "set endpoint under [gateway]";
        QTest::newRow("plain http elsewhere") << "http://gateway.example/messages"
                                              << QString::fromStdString(kToken) << "must use https";
        QTest::newRow("token in the wrong case")
            << "https://gateway.example/messages" << QString::fromStdString(kToken).toUpper()
            << "token";
    }

    void setupProblemsNeverShowTheToken() {
        QFETCH(QString, endpoint);
        QFETCH(QString, token);
        QFETCH(QString, mentions);
        DeploymentSettings settings;
        settings.gateway = {endpoint.toStdString(), token.toStdString()};
        // Only quoted in the message; no such file has to exist for this test.
        settings.source = "/home/someone/.config/vibeloom/vibeloom.conf";
        const std::optional<QString> problem = gatewaySetupProblem(settings);
        QVERIFY(problem);
        QVERIFY2(problem->contains(mentions), qPrintable(*problem));
        QVERIFY(problem->contains("/home/someone/.config/vibeloom/vibeloom.conf"));
        // Ignores case because one row passes the token in capitals: searching for the lower-case
        // form alone would miss it in the message.
        QVERIFY(!problem->contains(QString::fromStdString(kToken), Qt::CaseInsensitive));

        // The same token in its original case, with an https endpoint, leaves nothing to report,
        // so the complaints above come from the changed values.
        settings.gateway = {"https://gateway.example/messages", kToken};
        QVERIFY(!gatewaySetupProblem(settings));
        // The host stands alone, without scheme or path.
        QCOMPARE(gatewayHost(settings.gateway), QString("gateway.example"));
    }
};

QTEST_MAIN(PersonalityScreensTest)
#include "personality_screens_test.moc"
