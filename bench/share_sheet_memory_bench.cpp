// The share sheet's memory: what an open sheet adds to the process's
// resident size while it builds the eight pages and while the user pages
// through all of them, over the resident size just before it opened. The
// sheet opens from the chat's detail screen as in the app: the app's window,
// style and fonts are up and drawn before it, the compiled-QML disk cache is
// off, and pages are drawn by the software scene graph. The first sheet of
// the process also loads the page renderer's fonts and compiles its pages;
// the second one shows what every later sheet costs.
//
// Counters (MB over the process just before that sheet opened, whose
// resident size is first_before_MB): first_peak_growth_MB and peak_growth_MB
// at any moment while the sheet was open, first_open_growth_MB and
// open_growth_MB after every page was shown once, first_closed_growth_MB what
// the first sheet left behind once closed (the renderer's compiled pages and
// glyphs, kept by the toolkit for the process).
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/QQmlExtensionPlugin>
#include <string>

#include "app_test_support.h"
#include "bench_measure.h"
#include "contacts/contact_name_cache.h"
#include "detail/chat_detail_view_model.h"
#include "fake_chat_stats.h"
#include "list/chat_value.h"
#include "share/share_sheet_model.h"
#include "shell/app_appearance.h"
#include "shell/app_engine.h"
#include "shell/large_buffers.h"
#include "stats/premium_stat.h"
#include "stats/stats_rows.h"
#include "storypack/story_pack_config.h"

Q_IMPORT_QML_PLUGIN(VibeloomPlugin)

namespace {

using namespace vibeloom;
using namespace vibeloom::app;

const char* const kNames[] = {"Ada", "Bo", "Chidi", "Dana", "Emeka"};

// Full pages: five members in the share, every ranking and verdict filled.
apptest::FakeChatStats fullStats() {
    apptest::FakeChatStats stats;
    stats.summary = [](int64_t, const apptest::FakeChatStats::Database&) {
        ChatSummary summary{224'732, 31'406, {}};
        for (int i = 0; i < 5; ++i)
            summary.messageShare.push_back(
                makeShareRow(kNames[i], 60'000 - i * 9'000, 0.3 - i * 0.05));
        return summary;
    };
    auto ratios = [](const char* label, int base, bool reversed) {
        RatiosByKind byKind;
        for (ReactionKind kind : storypack::kinds) {
            for (int i = 0; i < 5; ++i)
                byKind[kind].push_back(makeRatioRow(kNames[reversed ? 4 - i : i], base - i * 120,
                                                    60'000 - i * 9'000, label));
        }
        return byKind;
    };
    stats.givenRatios = [ratios](int64_t, const apptest::FakeChatStats::Database&) {
        return ratios("given", 900, false);
    };
    stats.receivedRatios = [ratios](int64_t, const apptest::FakeChatStats::Database&) {
        return ratios("received", 800, true);
    };
    stats.advancedStats = [](int64_t, const apptest::FakeChatStats::Database&) {
        std::vector<PremiumStat> verdicts;
        for (PremiumStat::Kind kind : PremiumStat::allKinds)
            verdicts.push_back(PremiumStat::make(kind, "Ada, by a wide margin", 0.8));
        return verdicts;
    };
    return stats;
}

struct Growth {
    double before = 0;
    double peak = 0;
    double open = 0;
    double closed = 0;
};

template <typename Done>
void waitUntil(Done done) {
    while (!done()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The chat's detail screen, every section loaded and drawn: where the sheet opens from.
struct DetailWindow {
    apptest::AppTestEnvironment environment;
    std::unique_ptr<AppContext> context;
    QQuickWindow window;
    QQmlEngine engine;
    std::unique_ptr<QQuickItem> view;
    ChatDetailViewModel* detail = nullptr;

    DetailWindow() : context(environment.makeContext(environment.path("chat.db"))) {
        context->setStatsSource(std::make_shared<apptest::FakeChatStats>(fullStats()));
        configureEngine(engine);
        view = apptest::createQmlItem(
            engine, "detail/ChatDetailView.qml",
            {{"appContext", QVariant::fromValue(context.get())},
             {"chat", QVariant::fromValue(ChatValue(
                          makeChatThread(42, "chat42", std::string("Saturday Hikers"), 224'732, 5,
                                         {"+15550101"}, ContactNameCache::shared().current())))}});
        window.resize(1100, 1100);
        view->setParentItem(window.contentItem());
        view->setSize(QSizeF(1100, 1100));
        window.show();
        detail = view->property("viewModel").value<ChatDetailViewModel*>();
        detail->loadDetail();
        waitUntil([&] { return !detail->loadingPremium(); });
    }
    ~DetailWindow() { view.reset(); }

    ShareSheetModel* sheetModel() const {
        QQuickItem* loader = apptest::findItem(window.contentItem(), "shareSheetLoader");
        QObject* sheet = loader ? loader->property("item").value<QObject*>() : nullptr;
        return sheet ? sheet->property("sheetModel").value<ShareSheetModel*>() : nullptr;
    }
};

// Draws a frame and lets everything closed go, so that neither the screen's
// first frame nor an earlier sheet counts for the next one.
void settle(DetailWindow& screen) {
    bool drawn = false;
    QObject::connect(&screen.window, &QQuickWindow::frameSwapped, &screen.window,
                     [&] { drawn = true; });
    screen.window.update();
    waitUntil([&] { return drawn; });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    screen.engine.collectGarbage();
    QCoreApplication::processEvents();
    malloc_trim(0);
}

void drawTwoFrames(QQuickWindow& window) {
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

// One sheet from opening to closing, every page shown once.
Growth openSheet(DetailWindow& screen) {
    settle(screen);
    const double before = bench::residentMegabytes("VmRSS:");
    bench::resetPeakResident();

    screen.detail->setShowingShare(true);
    ShareSheetModel* model = nullptr;
    waitUntil([&] {
        model = screen.sheetModel();
        return model && (model->showsPages() || model->hasLastError());
    });
    if (model->hasLastError())
        throw std::runtime_error(model->lastError().toStdString());
    for (int page = 0; page < model->previewCount(); ++page) {
        model->setSelectedPage(page);
        drawTwoFrames(screen.window);
    }
    Growth growth;
    growth.before = before;
    growth.open = bench::residentMegabytes("VmRSS:") - before;
    growth.peak = bench::residentMegabytes("VmHWM:") - before;
    screen.detail->setShowingShare(false);
    waitUntil([&] { return screen.sheetModel() == nullptr; });
    settle(screen);
    growth.closed = bench::residentMegabytes("VmRSS:") - before;
    return growth;
}

void BM_ShareSheetMemory(benchmark::State& state) {
    DetailWindow screen;
    Growth first, later;
    for (auto _ : state) {
        first = openSheet(screen);
        later = openSheet(screen);
    }
    state.counters["first_before_MB"] = first.before;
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
    // As the app starts.
    qputenv("QML_DISABLE_DISK_CACHE", "1");
    returnLargeBuffersWhenFreed();
    QGuiApplication app(argc, argv);
    applyAppearance(app);
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("ShareSheetMemory", BM_ShareSheetMemory)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
