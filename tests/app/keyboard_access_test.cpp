// The window without a mouse: keyboard flows driven by key events, the
// accessibility tree a screen reader reads, and the share sheet inside the
// window's smallest size.
#include <QAccessible>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QtQml/QQmlExtensionPlugin>
#include <QtTest>

#include "app_test_support.h"
#include "contacts/contact_name_cache.h"
#include "platform/preferences.h"
#include "share/share_pack_payload_value.h"
#include "share/share_sheet_model.h"
#include "shell/app_engine.h"
#include "storypack/story_pack_config.h"

// In a static build the linker drops a QML plugin that no code refers to. This line makes the
// reference, so the qrc:/Vibeloom pages and their types are there when the components below load
// them.
Q_IMPORT_QML_PLUGIN(VibeloomPlugin)

using namespace vibeloom;
using namespace vibeloom::app;
using apptest::AppTestEnvironment;

namespace {

// The time the app's clock returns in these tests. Fixed, so that a date set relative to it, like
// the banner's dismissal at kNow + 1000, is in the future on whatever day the test runs.
constexpr double kNow = 1'700'000'000;

// The member order matters, since C++ destroys members in reverse: first the window, whose QML
// holds a raw pointer to the context, then the engine, then the context, and last the environment
// that supplied the folder.
struct AppWindow {
    AppTestEnvironment environment;
    std::unique_ptr<AppContext> context;
    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;

    // `chats` group chats; none and no database file shows the access gate.
    explicit AppWindow(int chats) : AppWindow(apptest::groupChats(chats)) {}
    // The steps depend on each other: the database is written before the context gets its path,
    // and the context has its model permission and clock before the QML that reads from it is
    // created.
    explicit AppWindow(const std::vector<apptest::FixtureChat>& chats) {
        const QString folder = environment.path("messages");
        if (!chats.empty())
            apptest::writeChatDatabase(folder, chats);
        context = environment.makeContext(folder + "/chat.db");
        apptest::allowLanguageModel(*context);
        context->setClock([] { return kNow; });
        configureEngine(engine);
        QQmlComponent component(&engine,
                                QUrl(QStringLiteral("qrc:/Vibeloom/qml/shell/VibeloomApp.qml")));
        // A failed load stops the whole run with the QML error. A QVERIFY here would merely return
        // from the constructor and leave the test working with a window that does not exist.
        if (!component.isReady())
            qFatal("%s", qPrintable(component.errorString()));
        // The context goes in as an initial property, so it is set before the first bindings are
        // evaluated; setting it after creation would let them run once against a null context. The
        // raw pointer stays owned by this struct.
        window.reset(qobject_cast<QQuickWindow*>(component.createWithInitialProperties(
            {{"appContext", QVariant::fromValue(context.get())}})));
        window->requestActivate();
        // Items have active focus only while their window is active, so the focus checks and key
        // presses in the tests would fail if they began earlier.
        if (!QTest::qWaitForWindowActive(window.get()))
            qFatal("the window never became active");
    }
    QQuickItem* root() const { return window->contentItem(); }
    QQuickItem* find(const QString& objectName) const {
        return apptest::findItem(root(), objectName);
    }
    QQuickItem* focused() const { return window->activeFocusItem(); }
    // The list is one stop: a row inside it holds the focus for it.
    QString focusedName() const {
        // The switch above the rows sits in the list's header, inside its scope.
        if (find("showSmallerChats") && find("showSmallerChats")->hasActiveFocus())
            return QStringLiteral("showSmallerChats");
        // A focus scope reports active focus also when an item inside it holds it, so this is true
        // for a focused row. It would be true for the switch in the header as well, which is why
        // the switch is asked about first.
        if (find("chatList") && find("chatList")->hasActiveFocus())
            return QStringLiteral("chatList");
        // The focus often sits on an unnamed inner part of a control, so the nearest named
        // ancestor speaks for it. With no focused item the loop does not run and the result is
        // empty.
        for (QQuickItem* item = focused(); item; item = item->parentItem()) {
            if (!item->objectName().isEmpty())
                return item->objectName();
        }
        return {};
    }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(window.get(), key, modifiers);
    }
    QQuickItem* detail() const { return find("chatDetail"); }
    QString openChatTitle() const {
        // The search starts at the detail screen and not at the window's root, so a title
        // elsewhere cannot be mistaken for it. With no chat open the result is an empty string.
        QQuickItem* title = detail() ? apptest::findItem(detail(), "chatTitle") : nullptr;
        return title ? title->property("text").toString() : QString();
    }
};

// Every focusable thing a screen reader can reach, and the ones it cannot name.
struct AccessibleWalk {
    int focusable = 0;
    QStringList unnamed;
    // Holds the names of focusable nodes and disabled buttons. Plain text is not entered here, so
    // a test that looks for a label must use the headings or query the item itself.
    QStringList names;
    QStringList dialogs;  // names of the sheets and dialogs shown
    QStringList headings;
};

// Visits the tree depth first, a parent before its children, and adds to what the caller passed
// in. A null node ends the branch, and the depth limit of 80 ends the recursion should a tree ever
// loop back on itself.
void walk(QAccessibleInterface* node, AccessibleWalk& out, int depth = 0) {
    if (!node || depth > 80)
        return;
    const QAccessible::State state = node->state();
    // An invisible node takes its whole subtree with it, so a closed page or sheet adds neither
    // names nor complaints.
    if (state.invisible)
        return;
    // A screen reader moves by headings through the whole page, also below the view.
    if (node->role() == QAccessible::Heading)
        out.headings << node->text(QAccessible::Name);
    // Below an offscreen node just the headings count. The children are walked into a separate
    // result and its other lists are dropped, so a button scrolled out of view is neither counted
    // nor reported as unnamed. An offscreen heading itself was already added above.
    if (state.offscreen) {
        for (int i = 0; i < node->childCount(); ++i) {
            AccessibleWalk below;
            walk(node->child(i), below, depth + 1);
            out.headings << below.headings;
        }
        return;
    }
    if (node->role() == QAccessible::Dialog)
        out.dialogs << node->text(QAccessible::Name);
    // A button waiting to be enabled is no tab stop on every Qt version, yet
    // a screen reader still reads it and needs its name.
    const bool waitingButton = state.disabled && node->role() == QAccessible::Button;
    if (state.focusable || waitingButton) {
        // A disabled button that cannot take the focus has its name checked but does not raise the
        // count of focusable things.
        if (state.focusable)
            ++out.focusable;
        // Trimmed, so that a name made of spaces counts as no name.
        const QString name = node->text(QAccessible::Name).trimmed();
        if (name.isEmpty()) {
            // An accessible node need not have a QObject behind it, so the report falls back to
            // "?" and an empty object name; the role still helps to find the item.
            QObject* object = node->object();
            out.unnamed << QStringLiteral("%1 (role %2, objectName '%3')")
                               .arg(object ? object->metaObject()->className() : "?")
                               .arg(int(node->role()))
                               .arg(object ? object->objectName() : QString());
        } else {
            out.names << name;
        }
    }
    for (int i = 0; i < node->childCount(); ++i) walk(node->child(i), out, depth + 1);
}

// A snapshot of the tree as it is now; call it again after the window changes. If the window has
// no accessible interface the result is empty, and its empty unnamed list would look like success,
// so the tests also ask for names they expect.
AccessibleWalk walkWindow(QQuickWindow* window) {
    AccessibleWalk out;
    walk(QAccessible::queryAccessibleInterface(window), out);
    return out;
}

// The focused item lies inside every scrolling view that holds it, and inside the window.
QString focusOutOfView(QQuickWindow* window) {
    QQuickItem* focused = window->activeFocusItem();
    if (!focused)
        return QStringLiteral("nothing has the focus");
    // The item's box and the views around it are brought into scene coordinates, the one system in
    // which they can be compared.
    const QRectF box = focused->mapRectToScene(focused->boundingRect());
    QRectF view(QPointF(0, 0), window->size());
    for (QQuickItem* item = focused->parentItem(); item; item = item->parentItem()) {
        // ListView and the other scrolling views derive from this class, so one name covers them,
        // and asking by name needs no private Qt header. Each view found narrows the visible area:
        // a window 620 high with a view from y 100 down leaves 100 to 620, and an item at y 90 is
        // then out of view.
        if (item->inherits("QQuickFlickable"))
            view &= item->mapRectToScene(item->boundingRect());
    }
    // One pixel of slack on each side absorbs rounding and fractional positions. A box from 10 to
    // 50 is tested as 11 to 49, so it passes in a view from 10.5 to 49.5.
    if (view.contains(box.adjusted(1, 1, -1, -1)))
        return {};
    return QStringLiteral("%1 '%2' at %3,%4 outside %5,%6 %7x%8")
        .arg(focused->metaObject()->className(), focused->objectName())
        .arg(box.x())
        .arg(box.y())
        .arg(view.x())
        .arg(view.y())
        .arg(view.width())
        .arg(view.height());
}

// A payload with which the sheet can start its build. The two rows, 80 and 40 messages, add up to
// the total of 120.
SharePackPayload completePayload() {
    SharePackPayload payload;
    payload.chatTitle = "Book Club";
    payload.totalMessages = 120;
    payload.totalReactions = 30;
    payload.messageShare = {makeShareRow("Ada", 80, 0.66), makeShareRow("Bo", 40, 0.34)};
    // Each kind gets its key with an empty value, so a reader of the two maps finds the kind
    // present but without ratios.
    for (ReactionKind kind : storypack::kinds) {
        payload.givenRatiosByKind[kind] = {};
        payload.receivedRatiosByKind[kind] = {};
    }
    // This flag is what SheetWindow turns off to hold the build back until its fake is in place.
    payload.advancedStatsLoaded = true;
    return payload;
}

class FakeBuild : public StoryPackBuild {
  public:
    // Does nothing, so the build stays pending until the test emits its result; no timing or real
    // drawing is involved.
    void start() override {}
};

// A share sheet in a bare window of the app's smallest size, its build a fake
// the test finishes with eight written pages.
struct SheetWindow {
    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
    // The three raw pointers are borrowed. The sheet belongs to the window through its QObject
    // parent, the model is read from the sheet, and the build belongs to whoever received it from
    // the builder. The build pointer stays null until the model asks for one.
    QObject* sheet = nullptr;
    ShareSheetModel* model = nullptr;
    FakeBuild* build = nullptr;
    QTemporaryDir pages;

    explicit SheetWindow(QSize size) {
        configureEngine(engine);
        QQmlComponent windowComponent(&engine);
        windowComponent.setData("import QtQuick\nWindow { visible: true }", QUrl());
        window.reset(qobject_cast<QQuickWindow*>(windowComponent.create()));
        window->resize(size);
        window->requestActivate();
        if (!QTest::qWaitForWindowActive(window.get()))
            qFatal("the window never became active");

        // The fake builder can be installed only after the sheet has made its model. So the sheet
        // first gets a payload whose advanced stats are still missing, and buildEightPages
        // supplies the complete one once the fake is in place.
        SharePackPayload waiting = completePayload();
        waiting.advancedStatsLoaded = false;
        QQmlComponent component(&engine,
                                QUrl(QStringLiteral("qrc:/Vibeloom/qml/share/ShareSheet.qml")));
        if (!component.isReady())
            qFatal("%s", qPrintable(component.errorString()));
        // This parent is the visual one: it puts the sheet into this window's scene, so its
        // controls are found from the window's root and receive the window's keys.
        sheet = component.createWithInitialProperties(
            {{"payload", QVariant::fromValue(SharePackPayloadValue(waiting))},
             {"parent", QVariant::fromValue(window->contentItem())}});
        if (!sheet)
            qFatal("%s", qPrintable(component.errorString()));
        // The visual parent does not own the sheet. The QObject parent set here does, so the sheet
        // is deleted along with the window, before the engine.
        sheet->setParent(window.get());
        model = sheet->property("sheetModel").value<ShareSheetModel*>();
        // The builder keeps a plain pointer to the fake for the test and hands the ownership to
        // the model. It captures this, so the SheetWindow must stay at its address while the model
        // can still call the builder.
        model->setBuilder([this](const SharePackPayload&) -> std::unique_ptr<StoryPackBuild> {
            auto made = std::make_unique<FakeBuild>();
            build = made.get();
            return made;
        });
    }
    QQuickItem* root() const { return window->contentItem(); }
    QQuickItem* find(const QString& name) const { return apptest::findItem(root(), name); }
    void buildEightPages() {
        // The payload with its advanced stats loaded is what makes the model ask for a build. The
        // wait below ends when the builder has run and set the pointer.
        sheet->setProperty("payload",
                           QVariant::fromValue(SharePackPayloadValue(completePayload())));
        QTRY_VERIFY(build);
        QStringList files;
        for (int i = 1; i <= 8; ++i) {
            const QString path = pages.filePath(QString("page-%1.png").arg(i));
            // The pages are real PNG files, page-1.png to page-8.png, because the save test
            // expects eight files to arrive in the chosen folder. Nine by sixteen pixels is enough
            // to be a valid picture.
            QImage image(9, 16, QImage::Format_RGB32);
            image.fill(Qt::white);
            image.save(path, "PNG");
            files << path;
        }
        // Signals are public in Qt, so the test can finish the build in its place by emitting
        // success with the eight paths. The model then has to switch to showing pages.
        emit build->succeeded(files);
        QTRY_VERIFY(model->showsPages());
    }
};

}  // namespace

// Each test builds its own window, so the focus, the open chat and the sheets do not carry over
// from one to the next. What the process shares is dealt with in the two slots below.
class KeyboardAccessTest : public QObject {
    Q_OBJECT

  private slots:
    // Qt normally turns accessibility on when an assistive tool asks for it. A test run has none,
    // so it is switched on before the first window is created.
    void initTestCase() { QAccessible::setActive(true); }
    // Runs before each test. The name cache is shared by the whole process, so names looked up for
    // one test's database would otherwise still be there in the next.
    void init() { ContactNameCache::shared().invalidate(); }

    // Ctrl+F, the arrows and Enter open a chat; Escape, Alt+Left and
    // Backspace each bring the list back with the keyboard where it was.
    void searchArrowsAndEnterOpenAChatAndThreeKeysComeBack() {
        AppWindow app(4);
        QTRY_COMPARE(app.find("chatList")->property("count").toInt(), 4);
        QQuickItem* list = app.find("chatList");
        QQuickItem* search = app.find("searchField");

        app.key(Qt::Key_F, Qt::ControlModifier);
        QVERIFY(search->hasActiveFocus());
        // The current row goes from 0 to 1, to 2 and back to 1, while the focus stays in the
        // search field so that typing can go on.
        app.key(Qt::Key_Down);
        app.key(Qt::Key_Down);
        app.key(Qt::Key_Up);
        QVERIFY(search->hasActiveFocus());
        QCOMPARE(list->property("currentIndex").toInt(), 1);
        // The title is read from the current row before Enter, to compare it with the chat that
        // then opens.
        const QString second =
            list->property("currentItem").value<QQuickItem*>()->property("title").toString();
        app.key(Qt::Key_Return);
        QTRY_VERIFY(app.detail());
        QCOMPARE(app.openChatTitle(), second);

        const QList<std::pair<Qt::Key, Qt::KeyboardModifiers>> backKeys = {
            {Qt::Key_Escape, Qt::NoModifier},
            {Qt::Key_Left, Qt::AltModifier},
            {Qt::Key_Backspace, Qt::NoModifier}};
        // Every round starts on the detail screen and ends by opening the chat again, so the next
        // key has something to go back from. That reopening uses the keypad's Enter, a different
        // key code from the Return used above.
        for (const auto& [key, modifiers] : backKeys) {
            QTRY_COMPARE(app.find("navigation")->property("depth").toInt(), 2);
            // The depth changes before the move between screens is over, so the key waits until
            // the navigation is idle.
            QTRY_VERIFY(!app.find("navigation")->property("busy").toBool());
            app.key(key, modifiers);
            QTRY_COMPARE(app.find("navigation")->property("depth").toInt(), 1);
            QTRY_VERIFY2(search->hasActiveFocus(), qPrintable(app.focusedName()));
            app.key(Qt::Key_Enter);
        }
        QTRY_COMPARE(app.find("navigation")->property("depth").toInt(), 2);

        // Typing narrows the list; Enter opens the one match.
        app.key(Qt::Key_Escape);
        QTRY_COMPARE(app.find("navigation")->property("depth").toInt(), 1);
        app.key(Qt::Key_F, Qt::ControlModifier);
        // Typed as key events and not set as text, so this also shows that Ctrl+F put the keyboard
        // in the field. One of the four titles matches.
        for (const QChar c : QString("Group 3")) QTest::keyClick(app.window.get(), c.toLatin1());
        QTRY_COMPARE(list->property("count").toInt(), 1);
        app.key(Qt::Key_Return);
        QTRY_VERIFY(app.detail());
        QVERIFY(app.openChatTitle().contains("Group 3"));
    }

    // Tab visits the search field, every toolbar button and the chat list,
    // each once, and comes round again; in the list the arrows choose a row.
    void tabReachesEveryControlAndTheListInOrder() {
        AppWindow app(3);
        // The clock stands at kNow, so a dismissal until kNow + 1000 is still in force. The banner
        // stays away and its buttons do not join the tab order compared below.
        app.context->preferences()->setContactsNudgeDismissedUntilEpoch(kNow + 1000);
        QTRY_COMPARE(app.find("chatList")->property("count").toInt(), 3);
        app.key(Qt::Key_F, Qt::ControlModifier);
        QStringList order;
        // Stops when the focus is back at the first stop. Twelve stops are expected; the limit of
        // 14 leaves room for extra ones to show up in the comparison and keeps a ring that misses
        // the first stop from looping forever.
        for (int i = 0; i < 14 && (order.isEmpty() || order.first() != app.focusedName()); ++i) {
            order << app.focusedName();
            app.key(Qt::Key_Tab);
        }
        const QStringList expected = {
            "searchField",    "yourProfileButton",    "yourYearButton",   "demoButton",
            "retryButton",    "chooseDatabaseButton", "openBackupButton", "contactsSettingsButton",
            "contactsButton", "aboutButton",          "chatList",         "showSmallerChats"};
        // The contacts button is disabled (and skipped) once contacts are allowed.
        QStringList reachable = expected;
        if (!app.find("contacts")->property("buttonEnabled").toBool())
            reachable.removeAll("contactsButton");
        QCOMPARE(order, reachable);

        while (!app.find("chatList")->hasActiveFocus()) app.key(Qt::Key_Tab);
        // The list starts on row 0, so one Down makes row 1 current. Space then opens it, as Enter
        // does from the search field.
        app.key(Qt::Key_Down);
        QCOMPARE(app.find("chatList")->property("currentIndex").toInt(), 1);
        app.key(Qt::Key_Space);
        QTRY_VERIFY(app.detail());

        // On the detail screen Tab starts at the back button.
        QTRY_COMPARE(app.find("navigation")->property("busy").toBool(), false);
        app.key(Qt::Key_Tab);
        QCOMPARE(app.focusedName(), QString("backButton"));
    }

    // Each notch of a mouse wheel moves the list the same distance, however
    // quickly the notches come.
    void oneWheelNotchScrollsASteadyDistance() {
        // Forty chats make the list longer than the window, leaving room for two full notches
        // before the end would cut a step short.
        AppWindow app(40);
        QTRY_COMPARE(app.find("chatList")->property("count").toInt(), 40);
        QQuickItem* list = app.find("chatList");
        const QPointF inside = list->mapToScene(QPointF(list->width() / 2, list->height() / 2));
        // An angle of 120 is one notch of an ordinary wheel, and negative scrolls down. No pixel
        // distance and no scroll phase are given, which tells it from a touchpad. The event is
        // delivered before sendEvent returns, so the position read next already includes the step.
        auto notch = [&](int angle) {
            QWheelEvent wheel(inside, app.window->mapToGlobal(inside), QPoint(), QPoint(0, angle),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(app.window.get(), &wheel);
            return list->property("contentY").toReal();
        };
        // Read and not taken as 0, because a list with a header starts at a negative contentY.
        const qreal start = list->property("contentY").toReal();
        const qreal one = notch(-120);
        const qreal two = notch(-120);
        QVERIFY(one > start);
        // The second notch follows at once and must add the same distance as the first. If the
        // first moved the list from 0 to 60, the second must end at 120, and the notch back up at
        // 60.
        QCOMPARE(two - one, one - start);
        QCOMPARE(notch(120), one);
    }

    // The detail screen scrolls from the keyboard, and Tab through all of it
    // never leaves the focus below the fold; the same in the life-analysis sheet.
    void keysScrollAndTabKeepsTheFocusInView() {
        std::vector<apptest::FixtureChat> chats = apptest::groupChats(2);
        chats[0].fromMe = 60;
        AppWindow app(chats);
        // At this small size the detail screen is taller than the window, so there is something to
        // scroll.
        app.window->resize(560, 620);
        QTRY_COMPARE(app.find("chatList")->property("count").toInt(), 2);
        // With nothing typed, Enter in the search field opens the list's current row.
        app.key(Qt::Key_F, Qt::ControlModifier);
        app.key(Qt::Key_Return);
        QTRY_VERIFY(app.detail());
        QTRY_VERIFY(!app.find("navigation")->property("busy").toBool());
        QObject* detailModel = app.detail()->property("viewModel").value<QObject*>();
        // The checks below measure against the page's height, so they wait until the summary has
        // been loaded into it.
        QTRY_VERIFY(!detailModel->property("loadingSummary").toBool());
        QQuickItem* flick = apptest::findItem(app.detail(), "detailFlick");
        QVERIFY(flick);
        auto y = [&] { return flick->property("contentY").toReal(); };
        QCOMPARE(y(), 0.0);
        // The flag says whether the key should move the page down. The order matters: the three
        // downward keys come first, because at the top Up and Page Up would have nowhere to go.
        const QList<std::pair<Qt::Key, bool>> keys = {{Qt::Key_PageDown, true},
                                                      {Qt::Key_Down, true},
                                                      {Qt::Key_Space, true},
                                                      {Qt::Key_Up, false},
                                                      {Qt::Key_PageUp, false}};
        for (const auto& [key, down] : keys) {
            const qreal before = y();
            app.key(key);
            QVERIFY2(down ? y() > before : y() < before, qPrintable(QString::number(key, 16)));
        }
        app.key(Qt::Key_End);
        // The end is where the page's last line meets the bottom of the view: a page 1500 high in
        // a view of 600 stops at 900. The position is read right after the key, so the jump must
        // not be animated.
        QCOMPARE(y(), flick->property("contentHeight").toReal() - flick->height());
        app.key(Qt::Key_Home);
        QCOMPARE(y(), 0.0);

        // Presses Tab until the focus meets an item it has visited, and returns how many different
        // items that was, or -1 as soon as one is out of view, which fails both callers. It warns
        // and returns by hand because QVERIFY cannot return a value from a lambda.
        auto walkTab = [&](const QString& where) -> int {
            QSet<QQuickItem*> seen;
            for (int i = 0; i < 80; ++i) {
                app.key(Qt::Key_Tab);
                QQuickItem* focused = app.focused();
                if (seen.contains(focused))
                    return int(seen.size());
                // Items are remembered by pointer, since many have no object name or share one.
                seen.insert(focused);
                // This also catches a lost focus: with no focused item the check returns a
                // message, and the walk ends with -1.
                const QString problem = focusOutOfView(app.window.get());
                if (!problem.isEmpty())
                    qWarning("%s: %s", qPrintable(where), qPrintable(problem));
                if (!problem.isEmpty())
                    return -1;
            }
            return int(seen.size());
        };
        QVERIFY(walkTab("detail") > 8);
        QVERIFY(y() > 0);  // the walk went below the first screen

        app.key(Qt::Key_Escape);
        QTRY_COMPARE(app.find("navigation")->property("depth").toInt(), 1);
        // Emits the button's signal directly, without mouse or focus. The shortcut test focuses
        // the button and presses a key, because there the focus has to come back to it.
        QMetaObject::invokeMethod(app.find("yourProfileButton"), "clicked");
        QTRY_VERIFY(app.find("previewLifeAnalysisButton"));
        QVERIFY(walkTab("life analysis") >= 2);
    }

    // Ctrl+W and Escape close the sheet on top and give the focus back to
    // the button that opened it; Ctrl+Q quits; About names version and licence.
    void sheetShortcutsQuitAndAbout() {
        AppWindow app(2);
        QTRY_COMPARE(app.find("chatList")->property("count").toInt(), 2);
        QQuickItem* aboutButton = app.find("aboutButton");
        // The reason matters: controls show their focus ring when the focus came by keyboard. The
        // button must also hold the focus itself, for Return to press it and for the sheet to give
        // it back.
        aboutButton->forceActiveFocus(Qt::TabFocusReason);
        app.key(Qt::Key_Return);
        // The sheet is looked up as a QObject child of the window, as it is not itself an item in
        // the scene that find could return; its contents are.
        QObject* about = app.window->findChild<QObject*>("aboutSheet");
        QTRY_VERIFY(about->property("opened").toBool());
        QVERIFY(apptest::findItem(app.root(), "aboutVersion")
                    ->property("text")
                    .toString()
                    .contains(VIBELOOM_VERSION));
        QVERIFY(apptest::findItem(app.root(), "aboutLicence")
                    ->property("text")
                    .toString()
                    .contains("all rights reserved"));
        // Its one button keeps the keyboard, and Tab shows so.
        QQuickItem* close = apptest::findItem(app.root(), "closeAbout");
        QTRY_VERIFY(close->hasActiveFocus());
        app.key(Qt::Key_Tab);
        QVERIFY(close->hasActiveFocus());
        QVERIFY(close->property("visualFocus").toBool());
        app.key(Qt::Key_W, Qt::ControlModifier);
        QTRY_VERIFY(!about->property("visible").toBool());
        QTRY_VERIFY(aboutButton->hasActiveFocus());

        // Two sheets: Ctrl+W closes the preview only, then Escape the life sheet.
        QQuickItem* profileButton = app.find("yourProfileButton");
        profileButton->forceActiveFocus(Qt::TabFocusReason);
        app.key(Qt::Key_Return);
        QTRY_VERIFY(app.find("previewLifeAnalysisButton"));
        QQuickItem* previewButton = app.find("previewLifeAnalysisButton");
        previewButton->forceActiveFocus(Qt::TabFocusReason);
        app.key(Qt::Key_Enter);
        QTRY_VERIFY(app.find("lifePreviewSheet"));
        app.key(Qt::Key_W, Qt::ControlModifier);
        // Once the preview is closed, find returns null for it, while the sheet underneath must
        // still be found. Together the two checks show that one Ctrl+W closed one sheet.
        QTRY_VERIFY(!app.find("lifePreviewSheet"));
        QVERIFY(app.find("yourPersonalitySheet"));
        QTRY_VERIFY(previewButton->hasActiveFocus());
        app.key(Qt::Key_Escape);
        QTRY_VERIFY(!app.find("yourPersonalitySheet"));
        QTRY_VERIFY(profileButton->hasActiveFocus());

        // A quit asked for in QML reaches C++ as the engine's quit signal, so the spy counts
        // requests. It has to exist before the key is pressed.
        QSignalSpy quit(&app.engine, &QQmlEngine::quit);
        app.key(Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(quit.count(), 1);
    }

    // The life-analysis preview scrolls by wheel and keys, opened over its sheet.
    void lifeAnalysisPreviewScrollsByWheelAndKeys() {
        std::vector<apptest::FixtureChat> chats = apptest::groupChats(2);
        chats[0].fromMe = 60;
        AppWindow app(chats);
        app.window->resize(560, 620);
        QTRY_COMPARE(app.find("chatList")->property("count").toInt(), 2);
        QMetaObject::invokeMethod(app.find("yourProfileButton"), "clicked");
        QTRY_VERIFY(app.find("previewLifeAnalysisButton"));
        QMetaObject::invokeMethod(app.find("previewLifeAnalysisButton"), "clicked");
        QTRY_VERIFY(app.find("previewList"));
        QQuickItem* list = app.find("previewList");
        QObject* model = app.find("lifePreviewSheet")->property("previewModel").value<QObject*>();
        QTRY_VERIFY(!model->property("loading").toBool());
        // The preview must be longer than its view, or neither wheel nor keys could move it.
        QTRY_VERIFY(list->property("contentHeight").toReal() > list->height());
        const qreal top = list->property("contentY").toReal();
        const QPointF inside = list->mapToScene(QPointF(list->width() / 2, list->height() / 2));
        QWheelEvent wheel(inside, app.window->mapToGlobal(inside), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(app.window.get(), &wheel);
        QTRY_VERIFY(list->property("contentY").toReal() > top);
        // Home brings back the position noted before the wheel turned, and Page Down leaves it
        // again, so the keys reach the preview and not the sheet below it.
        app.key(Qt::Key_Home);
        QCOMPARE(list->property("contentY").toReal(), top);
        app.key(Qt::Key_PageDown);
        QVERIFY(list->property("contentY").toReal() > top);
    }

    // Left and Right page the preview like Prev and Next; Escape closes the sheet.
    void arrowsPageTheStoryPreviewAndEscapeCloses() {
        SheetWindow sheet(QSize(560, 620));
        sheet.buildEightPages();
        QCOMPARE(sheet.model->selectedPage(), 0);
        QTest::keyClick(sheet.window.get(), Qt::Key_Right);
        QTest::keyClick(sheet.window.get(), Qt::Key_Right);
        QTRY_COMPARE(sheet.model->selectedPage(), 2);
        QTest::keyClick(sheet.window.get(), Qt::Key_Left);
        QTRY_COMPARE(sheet.model->selectedPage(), 1);
        // The model counts pages from 0 and the description counts from 1, so selected page 1
        // reads as page 2.
        QCOMPARE(sheet.model->pageDescription(), QString("Page 2 of 8, Advanced"));
        // Nine steps from page 1 would lead to 10, but the last index is 7 and the selection stays
        // there. Wrapping round would have ended on 2.
        for (int i = 0; i < 9; ++i) QTest::keyClick(sheet.window.get(), Qt::Key_Right);
        QTRY_COMPARE(sheet.model->selectedPage(), 7);
        QCOMPARE(sheet.model->pageDescription(), QString("Page 8 of 8, Dislike"));

        QVERIFY(sheet.sheet->property("opened").toBool());
        QTest::keyClick(sheet.window.get(), Qt::Key_Escape);
        QTRY_VERIFY(!sheet.sheet->property("visible").toBool());
    }

    // Save's chooser takes the folder it shows, even an empty one, and makes
    // new folders; a name that is taken or not a name is refused in words.
    void saveChooserTakesTheFolderItShowsAndMakesNewOnes() {
        SheetWindow sheet(QSize(800, 700));
        sheet.buildEightPages();
        QTemporaryDir target;
        // The single subfolder gives the list its one row, and having no folders of its own it
        // shows the chooser's message for that case.
        QDir(target.path()).mkdir("empty");
        QObject* chooser = sheet.sheet->findChild<QObject*>("saveFolderChooser");
        QVERIFY(chooser);
        // Searches inside the chooser alone, so a control of the same name in the share sheet
        // behind it is not picked.
        auto inChooser = [&](const char* name) {
            return apptest::findItem(chooser->property("contentItem").value<QQuickItem*>(), name);
        };
        auto click = [&](const char* name) {
            QQuickItem* button = inChooser(name);
            QVERIFY2(button, name);
            QMetaObject::invokeMethod(button, "clicked");
        };

        QMetaObject::invokeMethod(sheet.find("saveButton"), "clicked");
        QTRY_VERIFY(chooser->property("opened").toBool());
        // A QML function with untyped parameters takes them as QVariant, so the argument must be
        // declared as one for the call to find its function.
        QMetaObject::invokeMethod(chooser, "show",
                                  Q_ARG(QVariant, QUrl::fromLocalFile(target.path())));
        QQuickItem* list = inChooser("folderList");
        QTRY_COMPARE(list->property("count").toInt(), 1);
        // Into the empty folder with the keyboard, then choose it as it is.
        list->forceActiveFocus();
        // With one row in the list, Down can land on no other, and Return goes into that folder
        // instead of choosing it.
        QTest::keyClick(sheet.window.get(), Qt::Key_Down);
        QTest::keyClick(sheet.window.get(), Qt::Key_Return);
        QTRY_VERIFY(inChooser("noSubfolders"));
        QCOMPARE(chooser->property("folder").toUrl(),
                 QUrl::fromLocalFile(target.filePath("empty")));
        click("chooseFolder");
        QTRY_COMPARE(QDir(target.filePath("empty")).entryList(QDir::Files).size(), 8);
        QVERIFY(!chooser->property("opened").toBool());

        // A new folder, made and entered; the same name again is refused.
        QMetaObject::invokeMethod(sheet.find("saveButton"), "clicked");
        QTRY_VERIFY(chooser->property("opened").toBool());
        // Opened again, the chooser starts in the folder chosen last, so the test has to lead it
        // back to the parent.
        QCOMPARE(chooser->property("folder").toUrl(),
                 QUrl::fromLocalFile(target.filePath("empty")));
        QMetaObject::invokeMethod(chooser, "show",
                                  Q_ARG(QVariant, QUrl::fromLocalFile(target.path())));
        // An empty second text means the name must be accepted. The order matters: the second
        // "Story Pack" is refused because the first one was made, and the chooser is led back to
        // the parent in between, or the second would be made inside the first.
        for (const auto& [name, refusal] :
             std::vector<std::pair<QString, QString>>{{"Story Pack", ""},
                                                      {"Story Pack", "already exists"},
                                                      {"../up", "cannot"},
                                                      {"  ", "Type a name"}}) {
            click("newFolderButton");
            QTRY_VERIFY(inChooser("newFolderName"));
            inChooser("newFolderName")->setProperty("text", name);
            click("createFolder");
            if (refusal.isEmpty()) {
                QTRY_COMPARE(chooser->property("folder").toUrl(),
                             QUrl::fromLocalFile(target.filePath("Story Pack")));
                QVERIFY(QFileInfo(target.filePath("Story Pack")).isDir());
                QMetaObject::invokeMethod(chooser, "show",
                                          Q_ARG(QVariant, QUrl::fromLocalFile(target.path())));
            } else {
                QQuickItem* problem = inChooser("folderProblem");
                QVERIFY2(problem && problem->property("text").toString().contains(refusal),
                         qPrintable(name));
            }
        }
        // Seen from the target, "../up" is a folder beside it, so this checks that the refused
        // name left nothing outside the folder shown.
        QVERIFY(!QFileInfo::exists(QDir(target.path()).filePath("../up")));
        QStringList made = QDir(target.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        // Sorted without regard to case, which puts "empty" before "Story Pack"; a plain
        // comparison would put the capital S first.
        made.sort(Qt::CaseInsensitive);
        QCOMPARE(made, (QStringList{"empty", "Story Pack"}));
    }

    // At the smallest window the sheet fits in it, and its buttons and status
    // line are inside the sheet.
    void shareSheetControlsFitTheSmallestWindow() {
        SheetWindow sheet(QSize(560, 620));
        sheet.buildEightPages();
        QTRY_COMPARE(sheet.window->size(), QSize(560, 620));
        QQuickItem* box = sheet.sheet->property("contentItem").value<QQuickItem*>();
        // The content's box is mapped to the window's root, so it can be held against 560 by 620
        // and against the controls, which are mapped the same way.
        const QRectF inside = box->mapRectToItem(sheet.root(), box->boundingRect());
        QVERIFY2(inside.left() >= 0 && inside.top() >= 0 && inside.right() <= 560 &&
                     inside.bottom() <= 620,
                 qPrintable(QString("sheet content %1,%2 %3x%4")
                                .arg(inside.x())
                                .arg(inside.y())
                                .arg(inside.width())
                                .arg(inside.height())));
        for (const char* name : {"shareButton", "saveButton", "closeButton", "shareSheetCloseIcon",
                                 "prevButton", "nextButton", "statusText", "pageText"}) {
            QQuickItem* item = sheet.find(name);
            QVERIFY2(item, name);
            const QRectF box2 = item->mapRectToItem(sheet.root(), item->boundingRect());
            // A control squeezed to no width counts as not fitting.
            QVERIFY2(box2.width() > 0 && inside.contains(box2),
                     qPrintable(QString("%1 at %2,%3 %4x%5")
                                    .arg(name)
                                    .arg(box2.x())
                                    .arg(box2.y())
                                    .arg(box2.width())
                                    .arg(box2.height())));
        }
        // The finished build's progress line would only repeat the status.
        QCOMPARE(apptest::visibleTexts(sheet.root()).count("Ready."), 1);
    }

    // Nothing focusable goes unnamed on any screen: the gate, the list with
    // its banner, the detail screen, the share sheet and the Your Profile sheet.
    void everyFocusableItemHasAnAccessibleName() {
        {
            // The inner block ends this window before the next one is made, so the two do not
            // compete for being the active window.
            AppWindow gate(0);
            QTRY_VERIFY(gate.find("accessGate"));
            const AccessibleWalk walked = walkWindow(gate.window.get());
            QVERIFY2(walked.unnamed.isEmpty(), qPrintable(walked.unnamed.join("\n")));
            QVERIFY(walked.names.contains("Choose chat.db…"));
            QVERIFY(walked.names.contains("I've Copied chat.db — Retry"));
        }

        AppWindow app(3);
        // A dismissal until 0 ran out long before kNow, so the banner shows here, unlike in the
        // Tab test, and its buttons are checked too.
        app.context->preferences()->setContactsNudgeDismissedUntilEpoch(0);
        QTRY_COMPARE(app.find("chatList")->property("count").toInt(), 3);
        QTRY_VERIFY(app.find("contactsNudgeBanner"));
        AccessibleWalk walked = walkWindow(app.window.get());
        QVERIFY2(walked.unnamed.isEmpty(), qPrintable(walked.unnamed.join("\n")));
        for (const char* name : {"Search chats", "Your Profile", "Demo", "Retry",
                                 "Choose Messages Database", "Settings", "Chats", "Not now"}) {
            QVERIFY2(walked.names.contains(name), name);
        }
        // An empty or cut-off tree would have no unnamed items either; the minimum count rules
        // that out.
        QVERIFY(walked.focusable >= 10);

        // Rows are read with their message count; they are items of the list, not tab stops.
        QQuickItem* row = app.find("chatRow");
        QAccessibleInterface* rowNode = QAccessible::queryAccessibleInterface(row);
        QVERIFY(rowNode);
        QCOMPARE(rowNode->role(), QAccessible::ListItem);
        // Matches whichever row is found first, for example "Group 2, 12 messages": one digit for
        // the group and a count from 10 to 19.
        QVERIFY2(QRegularExpression("^Group \\d, 1\\d messages$")
                     .match(rowNode->text(QAccessible::Name))
                     .hasMatch(),
                 qPrintable(rowNode->text(QAccessible::Name)));

        app.key(Qt::Key_F, Qt::ControlModifier);
        app.key(Qt::Key_Return);
        QTRY_VERIFY(app.detail());
        QObject* detailModel = app.detail()->property("viewModel").value<QObject*>();
        QTRY_VERIFY(!detailModel->property("loadingSummary").toBool());
        walked = walkWindow(app.window.get());
        QVERIFY2(walked.unnamed.isEmpty(), qPrintable(walked.unnamed.join("\n")));
        for (const char* name : {"Back to Chats", "Share"})
            QVERIFY2(walked.names.contains(name), name);
        // The sections below the totals fill in on their own time.
        for (const char* heading :
             {"Group 3", "Message dynamics", "Activity", "Personality Profiles"}) {
            // The tree is walked afresh at each retry and the newest walk is kept, so the failure
            // message lists what was there last. Sections below the view are found because walk
            // collects offscreen headings.
            QTRY_VERIFY2((walked = walkWindow(app.window.get())).headings.contains(heading),
                         qPrintable(walked.headings.join("|")));
        }
        for (const char* chip : {"Given reactions", "Received reactions"}) {
            // The first letter picks the pill and the first word gives the expected start, so
            // "Given reactions" asks givenPill for a name beginning with "Given, ".
            QAccessibleInterface* pill = QAccessible::queryAccessibleInterface(
                app.find(chip[0] == 'G' ? "givenPill" : "receivedPill"));
            QCOMPARE(pill->role(), QAccessible::Indicator);
            QVERIFY2(
                pill->text(QAccessible::Name).startsWith(QString(chip).section(' ', 0, 0) + ", "),
                chip);
        }
        QAccessibleInterface* card =
            QAccessible::queryAccessibleInterface(app.find("totalMessagesCard"));
        QVERIFY(card);
        // The expected number comes from the model's own text, so its formatting is the same on
        // both sides.
        QCOMPARE(card->text(QAccessible::Name),
                 "Total messages, " + detailModel->property("totalMessagesText").toString());

        // Opened through the model, as this test is about names; the loader must have its sheet
        // ready right away, since the next lines do not wait for it.
        detailModel->setProperty("showingShare", true);
        QObject* shareSheet = app.find("shareSheetLoader")->property("item").value<QObject*>();
        QVERIFY(shareSheet);
        QTRY_VERIFY(shareSheet->property("opened").toBool());
        walked = walkWindow(app.window.get());
        QVERIFY2(walked.unnamed.isEmpty(), qPrintable(walked.unnamed.join("\n")));
        for (const char* name : {"Close", "Save PNGs…"})
            QVERIFY2(walked.names.contains(name),
                     qPrintable(name + (": " + walked.names.join("|"))));
        // Compared as a whole list, so a second dialog left open, or the sheet reported twice,
        // would fail as well.
        QCOMPARE(walked.dialogs, QStringList{"Share"});
        QVERIFY(walked.headings.contains("Share"));
        // What the sheet covers is out of the tree while it is open.
        for (const char* behind : {"Back to Chats", "Message dynamics"})
            QVERIFY2(!walked.names.contains(behind) && !walked.headings.contains(behind), behind);
        app.key(Qt::Key_Escape);
        // Closing must unload the sheet, not just hide it: the loader's item becomes null.
        QTRY_VERIFY(!app.find("shareSheetLoader")->property("item").value<QObject*>());
        QVERIFY(walkWindow(app.window.get()).names.contains("Back to Chats"));
        QCOMPARE(app.find("navigation")->property("depth").toInt(),
                 2);  // Escape closed only the sheet

        app.key(Qt::Key_Escape);
        QTRY_COMPARE(app.find("navigation")->property("depth").toInt(), 1);
        QMetaObject::invokeMethod(app.find("yourProfileButton"), "clicked");
        QTRY_VERIFY(app.find("yourPersonalitySheet"));
        walked = walkWindow(app.window.get());
        QVERIFY2(walked.unnamed.isEmpty(), qPrintable(walked.unnamed.join("\n")));
        QVERIFY(walked.names.contains("Close"));
        QVERIFY(walked.names.contains("Preview what will be sent"));
        QCOMPARE(walked.dialogs, QStringList{"Your Life Analysis"});
        QVERIFY(walked.headings.contains("Your Life Analysis"));
    }
};

// Runs the private slots as tests in the order declared, with initTestCase once at the start and
// init before each. The moc include must follow, because the Q_OBJECT class is defined in this
// source file and not in a header.
QTEST_MAIN(KeyboardAccessTest)
#include "keyboard_access_test.moc"
