// The whole window's time from choosing the largest group chat of a
// generated history to every section of its detail screen drawn (numbers,
// rankings, verdicts, activity, profile inputs), and how often the chat list
// is read again meanwhile. Before each open the window becomes active again,
// as when the user comes back from another window and clicks a chat. SQLite
// is set up as the app sets it up.
//
// Histories are cached in $VIBELOOM_BENCH_DIR (default: ~/.cache/vibeloom/bench);
// $VIBELOOM_BENCH_MESSAGES picks the size (default 5,000,000). Reports medians
// of wall time per section.
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtQml/QQmlExtensionPlugin>
#include <algorithm>
#include <map>
#include <vector>

#include "app_test_support.h"
#include "bench_history.h"
#include "bench_measure.h"
#include "detail/chat_detail_view_model.h"
#include "list/content_view_model.h"
#include "shell/app_context.h"
#include "shell/app_engine.h"
#include "shell/database_location.h"
#include "sqlite/concurrent_reading.h"

Q_IMPORT_QML_PLUGIN(VibeloomPlugin)

namespace {

using namespace vibeloom;
using namespace vibeloom::app;

struct Corpus {
    std::filesystem::path path;
};

void waitUntil(const std::function<bool()>& done) {
    while (!done()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The real window, its chat list loaded once.
struct AppWindow {
    QTemporaryDir home;
    AppContext context;
    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
    ContentViewModel* content = nullptr;
    int listReads = 0;
    bool loading = false;

    explicit AppWindow(const Corpus& corpus)
        : context(home.filePath(QStringLiteral("preferences.conf")),
                  fromFilesystemPath(corpus.path)) {
        configureEngine(engine);
        QQmlComponent component(&engine,
                                QUrl(QStringLiteral("qrc:/Vibeloom/qml/shell/VibeloomApp.qml")));
        if (!component.isReady())
            throw std::runtime_error(component.errorString().toStdString());
        window.reset(qobject_cast<QQuickWindow*>(component.createWithInitialProperties(
            {{"appContext", QVariant::fromValue(&context)}})));
        window->resize(1000, 2400);
        window->show();
        QQuickItem* root = window->contentItem();
        waitUntil([&] { return apptest::findItem(root, "chatListPage") != nullptr; });
        content = window->findChild<ContentViewModel*>();
        if (!content)
            throw std::runtime_error("no chat list");
        // Counts loads that start, not every change while one runs.
        QObject::connect(content, &ContentViewModel::listStateChanged, content, [this] {
            listReads += content->isLoadingChats() && !loading;
            loading = content->isLoadingChats();
        });
        waitUntil([&] { return !content->isLoadingChats() && content->chatList()->count() > 0; });
    }

    QQuickItem* find(const QString& name) const {
        return apptest::findItem(window->contentItem(), name);
    }
};

struct OpenTimes {
    std::map<std::string, double> sections;
    double all = 0;
    int listReads = 0;
    bool loading = false;
};

// The listed chat with the most messages (the catalogue lists no chat of
// exactly two people besides the user).
int64_t largestListedChat(const AppWindow& app, int64_t& messages) {
    const ChatListModel* rows = app.content->chatList();
    int64_t id = 0;
    messages = -1;
    for (int i = 0; i < rows->count(); ++i) {
        const int64_t rowId = rows->data(rows->index(i), ChatListModel::ChatIdRole).toLongLong();
        for (const ChatThread& chat : rows->chats()) {
            if (chat.id == rowId && chat.messageCount > messages) {
                messages = chat.messageCount;
                id = chat.id;
            }
        }
    }
    return id;
}

OpenTimes openChat(AppWindow& app, int64_t chatId) {
    const int readsBefore = app.listReads;
    // Back from another window: the activation runs the access re-check.
    emit app.context.applicationActivated();
    const ChatListModel* rows = app.content->chatList();
    int row = -1;
    for (int i = 0; i < rows->count() && row < 0; ++i) {
        if (rows->data(rows->index(i), ChatListModel::ChatIdRole).toLongLong() == chatId)
            row = i;
    }
    if (row < 0)
        throw std::runtime_error("the largest chat is not listed");
    QQuickItem* page = app.find("chatListPage");
    app.find("chatList")->setProperty("currentIndex", row);

    QElapsedTimer timer;
    timer.start();
    QMetaObject::invokeMethod(page, "openCurrentChat");
    QQuickItem* detailPage = nullptr;
    waitUntil([&] { return (detailPage = app.find("chatDetail")) != nullptr; });
    auto* detail = detailPage->property("viewModel").value<ChatDetailViewModel*>();

    OpenTimes times;
    auto note = [&](const char* name, bool done) {
        if (done && !times.sections.count(name))
            times.sections[name] = double(timer.nsecsElapsed()) / 1e6;
    };
    auto allDone = [&] {
        note("numbers", !detail->loadingSummary());
        note("given", !detail->loadingGiven());
        note("received", !detail->loadingReceived());
        note("verdicts", !detail->loadingPremium());
        note("activity", !detail->activity()->loading());
        note("profiles", !detail->personality()->loadingPersonality());
        return times.sections.size() == 6;
    };
    QEventLoop loop;
    bool arrived = false;
    QObject::connect(app.window.get(), &QQuickWindow::frameSwapped, &loop, [&] {
        if (arrived)
            loop.quit();
        else if (allDone())
            arrived = true;  // the next frame shows the last of them
        app.window->update();
    });
    app.window->update();
    loop.exec();
    times.all = double(timer.nsecsElapsed()) / 1e6;
    if (detail->hasError())
        throw std::runtime_error(detail->error().toStdString());

    // Back to the list; the next open starts cold on the screen, as a user's would.
    QMetaObject::invokeMethod(detailPage, "back");
    waitUntil([&] { return app.find("chatDetail") == nullptr && !app.context.pools().busy(); });
    times.listReads = app.listReads - readsBefore;
    return times;
}

void BM_ClickToEverySection(benchmark::State& state, const Corpus* corpus) {
    AppWindow app(*corpus);
    int64_t chatRows = 0;
    const int64_t chatId = largestListedChat(app, chatRows);
    std::map<std::string, std::vector<double>> sections;
    std::vector<double> all;
    std::vector<double> reads;
    for (auto _ : state) {
        const OpenTimes times = openChat(app, chatId);
        for (const auto& [name, ms] : times.sections) sections[name].push_back(ms);
        all.push_back(times.all);
        reads.push_back(times.listReads);
    }
    state.counters["chat_rows"] = double(chatRows);
    for (const auto& [name, values] : sections)
        state.counters[name + "_ms"] = bench::median(values);
    state.counters["all_drawn_ms"] = bench::median(all);
    state.counters["list_reads_per_open"] = bench::median(reads);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    configureForConcurrentReading();  // as the app starts
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const int64_t messages = qEnvironmentVariableIsSet("VIBELOOM_BENCH_MESSAGES")
                                 ? qEnvironmentVariable("VIBELOOM_BENCH_MESSAGES").toLongLong()
                                 : 5'000'000;
    static Corpus corpus{bench::benchHistory(messages)};
    benchmark::RegisterBenchmark("ClickToEverySection", BM_ClickToEverySection, &corpus)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
