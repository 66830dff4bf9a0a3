// The detail screen's time from opening the largest group chat of a
// generated history to its activity charts drawn (both statistics waves, the
// activity task and the first frame that shows them), against the activity
// computed bare in the same process.
//
// Histories are cached in $VIBELOOM_BENCH_DIR (default: ~/.cache/vibeloom/bench).
// Reports medians of wall time and their ratio; the contenders alternate in
// each iteration so a busy machine slows both alike.
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QtQml/QQmlExtensionPlugin>
#include <algorithm>
#include <vector>

#include "activity/activity_repository.h"
#include "app_test_support.h"
#include "bench_history.h"
#include "bench_measure.h"
#include "contacts/contact_name_cache.h"
#include "detail/chat_detail_view_model.h"
#include "shell/app_context.h"
#include "shell/app_engine.h"
#include "shell/database_location.h"
#include "sqlite/sqlite_handles.h"
#include "store/messages_store.h"

Q_IMPORT_QML_PLUGIN(VibeloomPlugin)

namespace {

using namespace vibeloom;
using namespace vibeloom::app;

struct Corpus {
    std::filesystem::path path;
    int64_t chatId = 0;
    int64_t chatRows = 0;
};

void largestGroupChat(Corpus& corpus) {
    const Connection db = openMessagesStore(ErrorCode::unreported, "cannot open the history",
                                            MessagesSource::chatDb(corpus.path));
    Statement statement =
        Statement::prepare(db,
                           "SELECT cmj.chat_id, COUNT(*) AS n FROM chat_message_join cmj\n"
                           "WHERE cmj.chat_id IN (SELECT chat_id FROM chat_handle_join\n"
                           "                      GROUP BY chat_id HAVING COUNT(*) > 1)\n"
                           "GROUP BY cmj.chat_id ORDER BY n DESC LIMIT 1;",
                           ErrorCode::unreported);
    if (!statement.step())
        throw std::runtime_error("no group chat");
    corpus.chatId = statement.columnInt64(0);
    corpus.chatRows = statement.columnInt64(1);
}

struct ScreenTimes {
    double summary = 0;  // the first wave, which the activity waits for
    double charts = 0;
};

// Opens the detail screen in a window and waits for the frame after the
// activity arrived.
ScreenTimes screenMilliseconds(const Corpus& corpus) {
    QTemporaryDir home;
    AppContext context(home.filePath(QStringLiteral("preferences.conf")),
                       fromFilesystemPath(corpus.path));
    QQmlEngine engine;
    configureEngine(engine);
    QQuickWindow window;
    window.resize(1000, 2400);
    const ChatValue chat(makeChatThread(corpus.chatId, "bench", std::string("Bench"),
                                        corpus.chatRows, 4, {},
                                        ContactNameCache::shared().snapshot()));
    auto view = apptest::createQmlItem(
        engine, QStringLiteral("detail/ChatDetailView.qml"),
        {{"appContext", QVariant::fromValue(&context)}, {"chat", QVariant::fromValue(chat)}});
    view->setParentItem(window.contentItem());
    view->setSize(window.size());
    window.show();
    auto* detail = view->property("viewModel").value<ChatDetailViewModel*>();

    QElapsedTimer timer;
    timer.start();
    detail->loadDetail();
    QEventLoop loop;
    ScreenTimes times;
    QObject::connect(detail, &ChatDetailViewModel::loadingChanged, &loop, [&] {
        if (!detail->loadingSummary() && times.summary == 0)
            times.summary = double(timer.nsecsElapsed()) / 1e6;
    });
    bool arrived = false;
    QObject::connect(detail->activity(), &ActivitySectionModel::changed, &loop, [&] {
        if (!detail->activity()->loading())
            arrived = true;
    });
    QObject::connect(&window, &QQuickWindow::frameSwapped, &loop, [&] {
        if (arrived)
            loop.quit();
    });
    loop.exec();
    times.charts = double(timer.nsecsElapsed()) / 1e6;
    if (detail->activity()->hasError())
        throw std::runtime_error(detail->activity()->error().toStdString());
    // Let the rest of the second wave end before the context goes.
    while (context.pools().busy()) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return times;
}

double bareMilliseconds(const Corpus& corpus) {
    QElapsedTimer timer;
    timer.start();
    benchmark::DoNotOptimize(ActivityRepository::chatActivity(
        corpus.chatId, ContactNameCache::shared().snapshot(), MessagesSource::chatDb(corpus.path)));
    return double(timer.nsecsElapsed()) / 1e6;
}

void BM_ScreenToCharts(benchmark::State& state, const Corpus* corpus) {
    std::vector<double> summary, screen, bare;
    for (auto _ : state) {
        const ScreenTimes times = screenMilliseconds(*corpus);
        summary.push_back(times.summary);
        screen.push_back(times.charts);
        bare.push_back(bareMilliseconds(*corpus));
    }
    state.counters["summary_ms"] = bench::median(summary);
    state.counters["chat_rows"] = double(corpus->chatRows);
    state.counters["screen_ms"] = bench::median(screen);
    state.counters["bare_activity_ms"] = bench::median(bare);
    state.counters["ratio"] = bench::median(screen) / bench::median(bare);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    static Corpus corpus{bench::benchHistory(1'000'000)};
    largestGroupChat(corpus);
    bareMilliseconds(corpus);  // warm the page cache for both contenders
    benchmark::RegisterBenchmark("ScreenToCharts", BM_ScreenToCharts, &corpus)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
