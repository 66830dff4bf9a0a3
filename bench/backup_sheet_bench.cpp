// The backup sheet over a folder of 20,000 backups (a PC that kept every
// phone's): the longest the window goes without a frame, from choosing the
// folder until the list is drawn, against the search itself (findBackups)
// run bare in the same process. Below 1 means the window kept drawing while
// the folder was searched; the list model makes only the rows on screen.
//
// The folder is written once into $VIBELOOM_BENCH_DIR (default:
// ~/.cache/vibeloom/bench). Reports medians.
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtQml/QQmlExtensionPlugin>
#include <algorithm>
#include <fstream>
#include <vector>

#include "backup/backup_folder.h"
#include "bench_history.h"
#include "bench_measure.h"
#include "shell/app_context.h"
#include "shell/app_engine.h"
#include "shell/database_location.h"

Q_IMPORT_QML_PLUGIN(VibeloomPlugin)

namespace {

using namespace vibeloom;
using namespace vibeloom::app;

constexpr int kBackups = 20'000;

void writeFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::string plist(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + body +
           "</dict></plist>\n";
}

// Info.plist and Manifest.plist of each backup, as small as real ones get.
std::filesystem::path manyBackups() {
    const auto folder = bench::benchDirectory() / ("backups-" + std::to_string(kBackups));
    const auto done = folder / ".complete";
    if (std::filesystem::exists(done))
        return folder;
    for (int i = 0; i < kBackups; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "%08d-%016X", i, i * 7919u);
        const auto backup = folder / name;
        std::filesystem::create_directories(backup);
        writeFile(backup / "Info.plist",
                  plist("<key>Device Name</key><string>iPhone " + std::to_string(i) +
                        "</string><key>Last Backup Date</key><date>2025-06-30T14:02:00Z</date>"));
        writeFile(backup / "Manifest.plist", plist("<key>IsEncrypted</key><false/>"));
    }
    writeFile(done, "");
    return folder;
}

// The window with the backup sheet, as the program shows it.
struct Window {
    explicit Window(AppContext& context) {
        configureEngine(engine);
        QQmlComponent component(&engine,
                                QUrl(QStringLiteral("qrc:/Vibeloom/qml/shell/VibeloomApp.qml")));
        window.reset(qobject_cast<QQuickWindow*>(component.createWithInitialProperties(
            {{"appContext", QVariant::fromValue(&context)}})));
        if (!window)
            throw std::runtime_error(component.errorString().toStdString());
    }
    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
};

// Chooses the folder and waits for the first frame after the list arrived;
// returns the longest stretch without a frame.
double longestStallMilliseconds(const std::filesystem::path& folder) {
    QTemporaryDir home;
    AppContext context(home.filePath(QStringLiteral("preferences.conf")),
                       home.filePath(QStringLiteral("absent/chat.db")));
    Window app(context);
    BackupOpener& opener = *context.backupOpener();
    // The window settles on its first frames before the clock starts.
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);

    QEventLoop loop;
    QElapsedTimer sinceFrame;
    double longest = 0;
    bool listed = false;
    QObject::connect(app.window.get(), &QQuickWindow::frameSwapped, &loop, [&] {
        longest = std::max(longest, double(sinceFrame.nsecsElapsed()) / 1e6);
        sinceFrame.restart();
        if (listed)
            loop.quit();
    });
    QObject::connect(&opener, &BackupOpener::changed, &loop, [&] {
        if (opener.phase() == BackupOpener::Choosing)
            listed = true;
        else if (opener.phase() != BackupOpener::Opening)
            loop.quit();
    });
    sinceFrame.start();
    opener.chooseFolder(QUrl::fromLocalFile(fromFilesystemPath(folder)));
    loop.exec();
    longest = std::max(longest, double(sinceFrame.nsecsElapsed()) / 1e6);
    if (opener.phase() != BackupOpener::Choosing || opener.backups()->count() != kBackups)
        throw std::runtime_error("not every backup was listed: " + opener.message().toStdString());
    return longest;
}

double bareMilliseconds(const std::filesystem::path& folder) {
    QElapsedTimer timer;
    timer.start();
    benchmark::DoNotOptimize(backup::findBackups(folder));
    return double(timer.nsecsElapsed()) / 1e6;
}

void BM_SheetOverManyBackups(benchmark::State& state, const std::filesystem::path* folder) {
    std::vector<double> stall, bare;
    for (auto _ : state) {
        stall.push_back(longestStallMilliseconds(*folder));
        bare.push_back(bareMilliseconds(*folder));
    }
    state.counters["backups"] = kBackups;
    state.counters["longest_stall_ms"] = bench::median(stall);
    state.counters["bare_search_ms"] = bench::median(bare);
    state.counters["ratio"] = bench::median(stall) / bench::median(bare);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // No desktop keyring is needed, nor reached.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vibeloom-bench-bus");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    static const std::filesystem::path folder = manyBackups();
    bareMilliseconds(folder);  // warm the page cache for both contenders
    benchmark::RegisterBenchmark("SheetOverManyBackups", BM_SheetOverManyBackups, &folder)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
