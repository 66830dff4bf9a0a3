// Moving through the window: the detail screen loads as it starts to show,
// the contacts banner is in view when it appears, and every toolbar action
// stays reachable at the window's minimum size.
#include <QQmlComponent>
#include <QQuickWindow>
#include <QtQml/QQmlExtensionPlugin>
#include <QtTest>

#include "app_test_support.h"
#include "contacts/contact_name_cache.h"
#include "platform/preferences.h"
#include "shell/app_engine.h"

// Runs the app's real window on a generated message database and checks what a user would find in
// it. A test builds an AppWindow with a chosen number of chats, waits for the rows that arrive
// after the window does, then acts on items and measures them, both looked up by name. The
// database must be written before the context is made, and the context must exist before the
// window that is handed its pointer. Waiting checks are used where loading or layout needs the
// event loop; plain checks demand that something is already true when the call before them
// returns.
Q_IMPORT_QML_PLUGIN(VibeloomPlugin)

using namespace vibeloom;
using namespace vibeloom::app;
using apptest::AppTestEnvironment;

namespace {

// The context's clock stands still here, so a time of kNow + 1000 stays in the future and 0 stays
// in the past however long a test runs.
constexpr double kNow = 1'700'000'000;

struct AppWindow {
    AppTestEnvironment environment;
    std::unique_ptr<AppContext> context;
    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;

    explicit AppWindow(int chats) {
        const QString folder = environment.path("messages");
        apptest::writeChatDatabase(folder, apptest::groupChats(chats));
        context = environment.makeContext(folder + "/chat.db");
        context->setClock([] { return kNow; });
        configureEngine(engine);
        QQmlComponent component(&engine,
                                QUrl(QStringLiteral("qrc:/Vibeloom/qml/shell/VibeloomApp.qml")));
        if (!component.isReady())
            qFatal("%s", qPrintable(component.errorString()));
        window.reset(qobject_cast<QQuickWindow*>(component.createWithInitialProperties(
            {{"appContext", QVariant::fromValue(context.get())}})));
    }
    QQuickItem* root() const { return window->contentItem(); }
    QQuickItem* find(const QString& objectName) const {
        return apptest::findItem(root(), objectName);
    }
};

}  // namespace

class ListAndDetailTest : public QObject {
    Q_OBJECT

  private slots:
    // The cache is shared by the whole process, so names from one test would otherwise still be
    // there in the next.
    void init() { ContactNameCache::shared().invalidate(); }

    void theDetailLoadsAsItStartsToShow() {
        AppWindow app(2);
        QTRY_VERIFY(app.find("chatRow"));
        // Emits the row's signal directly, so no mouse position is involved. The detail is then
        // looked up without waiting, which requires that the click creates it before returning.
        QMetaObject::invokeMethod(app.find("chatRow"), "clicked");
        QQuickItem* detail = app.find("chatDetail");
        QVERIFY(detail);
        // Still in the push animation: loading already, no empty states yet.
        QObject* model = detail->property("viewModel").value<QObject*>();
        QVERIFY(model->property("loadingSummary").toBool());
        QVERIFY(!apptest::visibleTexts(detail).contains("Not enough data yet."));
    }

    void theBannerIsInViewWhenItAppears() {
        AppWindow app(40);
        app.context->preferences()->setContactsNudgeDismissedUntilEpoch(kNow + 1000);
        QTRY_COMPARE(app.find("chatList")->property("count").toInt(), 40);
        QVERIFY(!app.find("contactsNudgeBanner"));

        // Zero lies before the fixed clock, so the dismissal has run out. The banner is looked up
        // with no wait: the preference change itself must bring it up.
        app.context->preferences()->setContactsNudgeDismissedUntilEpoch(0);
        QQuickItem* banner = app.find("contactsNudgeBanner");
        QVERIFY(banner);
        QQuickItem* list = app.find("chatList");
        // Measured in the list's own coordinates, where a negative y means the banner sits above
        // the visible top edge. The list may need a moment to settle, hence the retry.
        QTRY_VERIFY(banner->mapToItem(list, QPointF(0, 0)).y() >= 0);
    }

    void everyToolbarActionIsReachableAtTheMinimumSize() {
        AppWindow app(3);
        app.window->resize(app.window->minimumWidth(), app.window->minimumHeight());
        QTRY_VERIFY(app.find("chatRow"));
        QTRY_COMPARE(app.root()->width(), qreal(app.window->minimumWidth()));
        for (const char* name :
             {"searchField", "yourProfile", "yourYear", "demo", "retry", "chooseDatabase",
              "openBackup", "contactsSettings", "contacts", "about"}) {
            QQuickItem* item = app.find(name);
            QVERIFY2(item, name);
            const QRectF box =
                item->mapRectToItem(app.root(), QRectF(0, 0, item->width(), item->height()));
            QVERIFY2(
                box.left() >= 0 && box.right() <= app.root()->width() && box.width() > 0,
                qPrintable(QString("%1 at %2..%3").arg(name).arg(box.left()).arg(box.right())));
        }
        // The title is shown whole, not squeezed away by the buttons.
        QQuickItem* title = app.find("windowTitle");
        QVERIFY(title);
        QVERIFY2(title->width() >= title->implicitWidth(),
                 qPrintable(QString("%1 of %2").arg(title->width()).arg(title->implicitWidth())));
        QVERIFY(app.find("searchField")->width() >= 96);
        // The two contacts buttons say what each does, differently.
        const QString settings = app.find("contactsSettings")->property("tooltip").toString();
        const QString access = app.find("contacts")->property("tooltip").toString();
        QVERIFY(!settings.isEmpty() && !access.isEmpty() && settings != access);
    }
};

QTEST_MAIN(ListAndDetailTest)
#include "list_and_detail_test.moc"
