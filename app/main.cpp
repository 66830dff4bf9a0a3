#include <QGuiApplication>
#include <QIcon>
#include <QQmlApplicationEngine>
#include <QtQml/QQmlExtensionPlugin>
#include <cstdio>
#include <cstdlib>

#include "platform/quit_signals.h"
#include "shell/app_appearance.h"
#include "shell/app_context.h"
#include "shell/app_engine.h"
#include "shell/app_options.h"
#include "shell/large_buffers.h"
#include "sqlite/concurrent_reading.h"

Q_IMPORT_QML_PLUGIN(VibeloomPlugin)

int main(int argc, char** argv) {
    if (const auto information = vibeloom::app::informationRequested(argc, argv)) {
        std::fputs(qPrintable(*information), stdout);
        return 0;
    }
    vibeloom::app::holdQuitSignals();
    // Story pages and preferences are the only files the app writes: no
    // compiled-QML cache under ~/.cache.
    qputenv("QML_DISABLE_DISK_CACHE", "1");
    vibeloom::app::returnLargeBuffersWhenFreed();
    vibeloom::configureForConcurrentReading();
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Vibeloom"));
    QGuiApplication::setApplicationVersion(QStringLiteral(VIBELOOM_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral(VIBELOOM_APP_ID));
    QGuiApplication::setWindowIcon(
        QIcon::fromTheme(QStringLiteral(VIBELOOM_APP_ID),
                         QIcon(QStringLiteral(":/Vibeloom/app/" VIBELOOM_APP_ID ".svg"))));

    const auto parsed = vibeloom::app::parseAppOptions(QGuiApplication::arguments());
    if (!parsed.options) {
        std::fprintf(stderr, "%s\n%s\n", qPrintable(parsed.error),
                     qPrintable(vibeloom::app::appUsage()));
        return 2;
    }

    vibeloom::app::quitOnSignals(app);
    vibeloom::app::applyAppearance(app);
    vibeloom::app::AppContext context(vibeloom::app::Preferences::defaultFileName(),
                                      parsed.options->messagesDatabase);
    QQmlApplicationEngine engine;
    vibeloom::app::configureEngine(engine);
    engine.setInitialProperties({{QStringLiteral("appContext"), QVariant::fromValue(&context)}});
    engine.load(QUrl(QStringLiteral("qrc:/Vibeloom/qml/shell/VibeloomApp.qml")));
    if (engine.rootObjects().isEmpty())
        return 1;
    const int status = QGuiApplication::exec();
    // A background read of a huge history can take long; everything it does
    // is read-only and its result is no longer wanted, so quitting does not
    // wait for it (the pools would otherwise join it on destruction).
    if (context.pools().busy()) {
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}
