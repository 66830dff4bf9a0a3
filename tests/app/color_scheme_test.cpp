// The whole window follows the desktop's light or dark preference while it
// runs: texts, fields, buttons and tooltips take their colours from the theme.
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QtQml/QQmlExtensionPlugin>
#include <QtTest>

#include "app_test_support.h"
#include "shell/app_appearance.h"
#include "shell/app_engine.h"

// Loads the complete app window from QML over a small chat database, then swaps the application
// palette under the running window and compares lightness values of texts and their backgrounds.
// Working with lightness instead of exact colours lets the theme change its shades as long as the
// contrast holds. The application palette is process-wide state, so the test sets it before the
// window is created and cleanup puts the light one back.
Q_IMPORT_QML_PLUGIN(VibeloomPlugin)

using namespace vibeloom;
using namespace vibeloom::app;
using apptest::AppTestEnvironment;

namespace {

// Searches depth first and returns the first item whose whole text matches. An invisible item ends
// the search of its entire branch, so text on a hidden page is not found.
QQuickItem* findText(QQuickItem* item, const QString& text) {
    if (!item || !item->isVisible())
        return nullptr;
    if (item->inherits("QQuickText") && item->property("text").toString() == text)
        return item;
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = findText(child, text))
            return found;
    }
    return nullptr;
}

int lightnessOf(const QObject* object, const char* property) {
    return object->property(property).value<QColor>().lightness();
}

// Reads like text on its background: light on dark, dark on light.
bool readsOn(int text, int background, ColorScheme scheme) {
    // Lightness runs from 0 to 255, and the limits leave a wide gap on purpose: mid-grey text at
    // 128 is neither above 190 nor below 70, so it fails in both schemes.
    return scheme == ColorScheme::Dark ? text > 190 && background < 80
                                       : text < 70 && background > 200;
}

}  // namespace

class ColorSchemeTest : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test calls this after each test function, even when a failed check returned early.
    void cleanup() { QGuiApplication::setPalette(paletteFor(ColorScheme::Light)); }

    void everyRoleFollowsTheSchemeLive() {
        AppTestEnvironment environment;
        const QString folder = environment.path("messages");
        QDir().mkpath(folder);
        apptest::writeChatDatabase(folder, apptest::groupChats(2));
        auto context = environment.makeContext(folder + "/chat.db");

        QGuiApplication::setPalette(paletteFor(ColorScheme::Light));
        QQmlEngine engine;
        configureEngine(engine);
        QQmlComponent component(&engine,
                                QUrl(QStringLiteral("qrc:/Vibeloom/qml/shell/VibeloomApp.qml")));
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        std::unique_ptr<QObject> object(component.createWithInitialProperties(
            {{"appContext", QVariant::fromValue(context.get())}}));
        auto* window = qobject_cast<QQuickWindow*>(object.get());
        QVERIFY(window);
        QQuickItem* root = window->contentItem();
        // The chat list fills in after the window exists, so its first row is awaited before
        // colours are measured.
        QTRY_VERIFY(findText(root, "Group 1"));

        // Flipped both ways, so neither scheme only works as the starting one.
        for (ColorScheme scheme : {ColorScheme::Dark, ColorScheme::Light, ColorScheme::Dark}) {
            // The checks below do not wait, so the new colours have to be in place when this call
            // returns.
            QGuiApplication::setPalette(paletteFor(scheme));
            const QString name = scheme == ColorScheme::Dark ? "dark" : "light";
            const int background = window->color().lightness();
            QVERIFY2(readsOn(lightnessOf(findText(root, "Vibeloom"), "color"), background, scheme),
                     qPrintable(name));
            QVERIFY2(readsOn(lightnessOf(findText(root, "Group 1"), "color"), background, scheme),
                     qPrintable(name));
            QVERIFY2(readsOn(lightnessOf(findText(root, "🎬 Demo"), "color"), background, scheme),
                     qPrintable(name));

            QQuickItem* search = apptest::findItem(root, "searchField");
            QVERIFY(search);
            // The search text is judged against the field's own background, which need not match
            // the window's colour.
            const QObject* field = search->property("background").value<QObject*>();
            QVERIFY2(readsOn(lightnessOf(search, "color"), lightnessOf(field, "color"), scheme),
                     qPrintable(name));

            const QObject* palette = window->property("palette").value<QObject*>();
            QVERIFY(palette);
            QVERIFY2(readsOn(lightnessOf(palette, "toolTipText"),
                             lightnessOf(palette, "toolTipBase"), scheme),
                     qPrintable(name));
            QVERIFY2(
                readsOn(lightnessOf(palette, "buttonText"), lightnessOf(palette, "button"), scheme),
                qPrintable(name));
        }
    }
};

QTEST_MAIN(ColorSchemeTest)
#include "color_scheme_test.moc"
