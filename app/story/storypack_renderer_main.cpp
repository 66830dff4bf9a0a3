// vibeloom-storypack-renderer: the Qt half of `vibeloom-cli storypack`, kept
// in its own process so that no other command loads Qt. Reads a payload as
// JSON on standard input and writes the pack into the folder given by --out:
// progress texts on standard error as they happen, the file paths on
// standard output when every page is written.
#include <sys/stat.h>
#include <unistd.h>
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>

#include "story_pack_render_job.h"
#include "story_page_renderer.h"
#include "storypack/payload_json.h"
#include "storypack/year_page_plan.h"
#include "ui_fonts.h"

namespace {

// Standard error carries the progress lines; Qt's own chatter (e.g. about
// XDG_RUNTIME_DIR) stays out unless VIBELOOM_RENDERER_LOG is set.
void quietMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg ||
        qEnvironmentVariableIsSet("VIBELOOM_RENDERER_LOG"))
        std::cerr << message.toStdString() << std::endl;
}

// Qt looks into its runtime folder while it starts (for a sandbox marker)
// and creates /tmp/runtime-USER when the session names none. A private
// pack folder of our own serves instead: Qt only looks, and writes nothing.
void lendRuntimeFolder(const std::filesystem::path& directory) {
    if (qEnvironmentVariableIsSet("XDG_RUNTIME_DIR"))
        return;
    struct stat status = {};
    if (::stat(directory.c_str(), &status) == 0 && S_ISDIR(status.st_mode) &&
        status.st_uid == ::geteuid() && (status.st_mode & 07777) == 0700 && directory.is_absolute())
        qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(directory.string()));
}

std::string readAll(std::istream& in) {
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || std::string(argv[1]) != "--out") {
        std::cerr << "usage: vibeloom-storypack-renderer --out DIR < payload.json\n";
        return 2;
    }
    const std::filesystem::path directory = argv[2];
    vibeloom::SharePackPayload payload;
    std::vector<vibeloom::storypack::StoryPage> yearPlan;
    try {
        const std::string input = readAll(std::cin);
        yearPlan = vibeloom::storypack::yearPlanFromJson(input);
        if (yearPlan.empty())
            payload = vibeloom::storypack::payloadFromJson(input);
    } catch (const std::exception& e) {
        std::cerr << "Error: " << e.what() << "\n";
        return 1;
    }

    qInstallMessageHandler(quietMessages);
    // No display is ever needed; this process only draws into images.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    vibeloom::app::useSoftwareSceneGraph();
    // The pages are the only files this program writes: no compiled-QML
    // cache under ~/.cache, and no desktop theme lookup, which would create
    // a runtime folder in /tmp when the session has none.
    qputenv("QML_DISABLE_DISK_CACHE", "1");
    QGuiApplication::setDesktopSettingsAware(false);
    lendRuntimeFolder(directory);
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);
    vibeloom::app::applyUiFont();

    using vibeloom::app::StoryPackRenderJob;
    const std::unique_ptr<StoryPackRenderJob> job =
        yearPlan.empty() ? std::make_unique<StoryPackRenderJob>(std::move(payload), directory)
                         : std::make_unique<StoryPackRenderJob>(std::move(yearPlan), directory);
    int exitCode = 1;
    QObject::connect(job.get(), &vibeloom::app::StoryPackRenderJob::progress,
                     [](const QString& text) { std::cerr << text.toStdString() << std::endl; });
    QObject::connect(job.get(), &vibeloom::app::StoryPackRenderJob::succeeded,
                     [&](const QStringList& paths) {
                         for (const QString& path : paths) std::cout << path.toStdString() << "\n";
                         std::cout.flush();
                         exitCode = 0;
                         QGuiApplication::quit();
                     });
    QObject::connect(job.get(), &vibeloom::app::StoryPackRenderJob::failed,
                     [&](const QString& message) {
                         std::cerr << "Error: " << message.toStdString() << std::endl;
                         exitCode = 1;
                         QGuiApplication::quit();
                     });
    job->start();
    QGuiApplication::exec();
    return exitCode;
}
