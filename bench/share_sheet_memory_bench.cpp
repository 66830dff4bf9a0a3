// The share sheet's memory: what an open sheet adds to the process's
// resident size while it builds the eight pages and while the user pages
// through all of them, over the resident size just before it opened. The
// first sheet of the process also loads the page renderer's fonts and scene;
// the second one shows what every later sheet costs.
//
// Counters (MB): peak_growth_MB at any moment while the sheet was open,
// open_growth_MB after every page was shown once, first_closed_growth_MB
// what the first sheet left behind once closed (the renderer's compiled
// pages and glyphs, kept by the toolkit for the process).
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/QQmlExtensionPlugin>
#include <string>

#include "bench_measure.h"
#include "share/share_sheet_model.h"
#include "shell/app_engine.h"
#include "shell/large_buffers.h"
#include "stats/premium_stat.h"
#include "stats/stats_rows.h"
#include "storypack/story_pack_config.h"

Q_IMPORT_QML_PLUGIN(VibeloomPlugin)

namespace {

using namespace vibeloom;
using namespace vibeloom::app;

// Full pages: five members in the share, every ranking and verdict filled.
SharePackPayload fullPayload() {
    SharePackPayload payload;
    payload.chatTitle = "Saturday Hikers";
    payload.totalMessages = 224'732;
    payload.totalReactions = 31'406;
    const char* names[] = {"Ada", "Bo", "Chidi", "Dana", "Emeka"};
    for (int i = 0; i < 5; ++i)
        payload.messageShare.push_back(makeShareRow(names[i], 60'000 - i * 9'000, 0.3 - i * 0.05));
    for (ReactionKind kind : storypack::kinds) {
        for (int i = 0; i < 5; ++i) {
            payload.givenRatiosByKind[kind].push_back(
                makeRatioRow(names[i], 900 - i * 120, 60'000 - i * 9'000, "given"));
            payload.receivedRatiosByKind[kind].push_back(
                makeRatioRow(names[4 - i], 800 - i * 100, 50'000 - i * 7'000, "received"));
        }
    }
    for (PremiumStat::Kind kind : PremiumStat::allKinds)
        payload.premiumStats.push_back(PremiumStat::make(kind, "Ada, by a wide margin", 0.8));
    payload.advancedStatsLoaded = true;
    return payload;
}

struct Growth {
    double peak = 0;
    double open = 0;
    double closed = 0;
};

template <typename Done>
void waitUntil(Done done) {
    while (!done()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Draws a frame and lets everything closed go, so that neither the window's
// first frame nor an earlier sheet counts for the next one.
void settle(QQmlEngine& engine, QQuickWindow& window) {
    bool drawn = false;
    QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&] { drawn = true; });
    window.update();
    waitUntil([&] { return drawn; });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    engine.collectGarbage();
    QCoreApplication::processEvents();
    malloc_trim(0);
}

// One sheet from opening to closing, every page shown once.
Growth openSheet(QQmlEngine& engine, QQuickWindow& window) {
    settle(engine, window);
    const double before = bench::residentMegabytes("VmRSS:");
    bench::resetPeakResident();

    QQmlComponent component(&engine,
                            QUrl(QStringLiteral("qrc:/Vibeloom/qml/share/ShareSheet.qml")));
    if (!component.isReady())
        throw std::runtime_error(component.errorString().toStdString());
    std::unique_ptr<QObject> sheet(component.createWithInitialProperties(
        {{"payload", QVariant::fromValue(SharePackPayloadValue(fullPayload()))},
         {"parent", QVariant::fromValue(window.contentItem())}}));
    auto* model = sheet->property("sheetModel").value<ShareSheetModel*>();
    waitUntil([&] { return model->showsPages() || model->hasLastError(); });
    if (model->hasLastError())
        throw std::runtime_error(model->lastError().toStdString());
    for (int page = 0; page < model->previewCount(); ++page) {
        model->setSelectedPage(page);
        bool drawn = false;
        QEventLoop loop;
        QObject::connect(&window, &QQuickWindow::frameSwapped, &loop, [&] {
            if (drawn)
                loop.quit();
            drawn = true;
            window.update();
        });
        window.update();
        loop.exec();
    }
    Growth growth;
    growth.open = bench::residentMegabytes("VmRSS:") - before;
    growth.peak = bench::residentMegabytes("VmHWM:") - before;
    QMetaObject::invokeMethod(sheet.get(), "close");
    sheet.reset();
    settle(engine, window);
    growth.closed = bench::residentMegabytes("VmRSS:") - before;
    return growth;
}

void BM_ShareSheetMemory(benchmark::State& state) {
    QQmlEngine engine;
    configureEngine(engine);
    QQuickWindow window;
    window.resize(1100, 1100);
    window.show();
    Growth first, later;
    for (auto _ : state) {
        first = openSheet(engine, window);
        later = openSheet(engine, window);
    }
    state.counters["first_peak_growth_MB"] = first.peak;
    state.counters["first_open_growth_MB"] = first.open;
    state.counters["first_closed_growth_MB"] = first.closed;
    state.counters["peak_growth_MB"] = later.peak;
    state.counters["open_growth_MB"] = later.open;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    returnLargeBuffersWhenFreed();  // as the app starts
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("ShareSheetMemory", BM_ShareSheetMemory)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
