#include "story_pack_render_job.h"

#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <atomic>
#include <filesystem>
#include <vector>

#include "files/atomic_file.h"
#include "story_page_renderer.h"
#include "storypack/pack_directory.h"
#include "storypack/story_pack_config.h"
#include "storypack/story_page_plan.h"

namespace vibeloom::app {

struct StoryPackRenderJob::State {
    SharePackPayload payload;
    std::filesystem::path directory;
    bool ownsDirectory = false;
    std::vector<StoryPage> plan;
    bool planGiven = false;
    std::unique_ptr<StoryPageRenderer> renderer;
    QStringList paths;
    size_t nextPage = 0;
    size_t pagesWritten = 0;
    // Rendered pages not yet written, at most one: a page is drawn only once
    // the one before is written, so one 8 MB page image is held at a time
    // (drawing outpaces PNG encoding, and each page waiting costs 8 MB).
    size_t pagesInWriting = 0;
    // The page at nextPage - 1 is laid out and not yet drawn.
    bool laidOut = false;
    bool renderScheduled = false;
    bool started = false;
    // Set once an outcome is decided; later turns and late write results check it and stop.
    bool finished = false;
    // Set by the writer at the first failed write, so that the pages queued
    // behind it are not written: the first failure ends the pack.
    std::atomic<bool> writeFailed = false;
    // One writer thread keeps the pages' writes in order while the next page
    // renders; declared last so it is drained first on destruction.
    QThreadPool writer;
};

StoryPackRenderJob::StoryPackRenderJob(SharePackPayload payload,
                                       std::filesystem::path outputDirectory, QObject* parent)
    : QObject(parent), state_(std::make_unique<State>()) {
    state_->payload = std::move(payload);
    state_->directory = std::move(outputDirectory);
    state_->writer.setMaxThreadCount(1);
}

StoryPackRenderJob::StoryPackRenderJob(std::vector<StoryPage> plan,
                                       std::filesystem::path outputDirectory, QObject* parent)
    : StoryPackRenderJob(SharePackPayload{}, std::move(outputDirectory), parent) {
    state_->plan = std::move(plan);
    state_->planGiven = true;
}

StoryPackRenderJob::~StoryPackRenderJob() {
    state_->writer.waitForDone();
    if (state_->ownsDirectory) {
        std::error_code ignored;  // nothing left to tell: the sheet or the app is going
        std::filesystem::remove_all(state_->directory, ignored);
    }
}

void StoryPackRenderJob::start() {
    if (state_->started)
        return;
    state_->started = true;
    QTimer::singleShot(0, this, [this] {
        try {
            if (state_->directory.empty()) {
                state_->directory = storypack::makePackDirectory();
                state_->ownsDirectory = true;
            }
            if (!state_->planGiven)
                state_->plan = storypack::makePagePlan(state_->payload, storypack::kinds);
            state_->paths.resize(static_cast<qsizetype>(state_->plan.size()));
            const auto size = storypack::storySize;
            state_->renderer = std::make_unique<StoryPageRenderer>(QSize(size.width, size.height));
        } catch (const std::exception& e) {
            finishWithError(QString::fromStdString(e.what()));
            return;
        }
        renderNextPage();
    });
}

bool StoryPackRenderJob::layOutNextPage() {
    if (state_->finished || state_->laidOut || state_->nextPage == state_->plan.size())
        return false;
    const StoryPage& page = state_->plan[state_->nextPage++];
    emit progress(QString::fromStdString(page.progressText));
    try {
        state_->renderer->layOut(page);
    } catch (const std::exception& e) {
        finishWithError(QString::fromStdString(e.what()));
        return false;
    }
    state_->laidOut = true;
    return true;
}

void StoryPackRenderJob::renderNextPage() {
    if (state_->finished)
        return;
    if (!state_->laidOut && !layOutNextPage())
        return;  // done (the writer reports the end) or failed
    const size_t index = state_->nextPage - 1;
    const StoryPage& page = state_->plan[index];
    state_->laidOut = false;
    QImage image;
    try {
        image = state_->renderer->render();
    } catch (const std::exception& e) {
        finishWithError(QString::fromStdString(e.what()));
        return;
    }

    ++state_->pagesInWriting;
    QPointer<StoryPackRenderJob> self(this);
    // The job waits for the writer before its state goes, so the flag outlives the task.
    std::atomic<bool>* writeFailed = &state_->writeFailed;
    state_->writer.start(
        [self, image = std::move(image), directory = state_->directory, fileName = page.fileName,
         index, writeFailed,
         mode = state_->ownsDirectory ? files::kPrivateFileMode : files::kSharedFileMode] {
            if (writeFailed->load())
                return;
            QString error;
            QString path;
            try {
                const QByteArray png = encodePNG(image);
                path = QString::fromStdString(
                    files::writeFileReplacing(directory, fileName,
                                              std::string_view(png.constData(), png.size()), mode)
                        .string());
            } catch (const std::exception& e) {
                error = QString::fromStdString(e.what());
                writeFailed->store(true);
            }
            if (!self)
                return;
            QMetaObject::invokeMethod(
                self.data(),
                [self, error, path, index] {
                    if (!self || self->state_->finished)
                        return;
                    --self->state_->pagesInWriting;
                    if (!error.isEmpty()) {
                        self->finishWithError(error);
                        return;
                    }
                    self->state_->paths[static_cast<qsizetype>(index)] = path;
                    if (++self->state_->pagesWritten == self->state_->plan.size()) {
                        self->state_->finished = true;
                        self->state_->renderer.reset();
                        emit self->progress(QString::fromLatin1(storypack::doneProgressText));
                        emit self->succeeded(self->state_->paths);
                        return;
                    }
                    self->renderWhenWriterHasRoom();
                },
                Qt::QueuedConnection);
        });
    // Laying out needs no page image: the next page's runs while this one encodes.
    QTimer::singleShot(0, this, [this] { layOutNextPage(); });
}

void StoryPackRenderJob::renderWhenWriterHasRoom() {
    // A write that ends calls again.
    if (state_->pagesInWriting > 0 || state_->renderScheduled)
        return;
    state_->renderScheduled = true;
    // Let the event loop breathe (progress shows, the UI stays live) before the next page.
    QTimer::singleShot(0, this, [this] {
        state_->renderScheduled = false;
        renderNextPage();
    });
}

// The first caller wins, so a render error and a write error cannot both emit failed.
void StoryPackRenderJob::finishWithError(const QString& message) {
    if (state_->finished)
        return;
    state_->finished = true;
    state_->renderer.reset();
    emit failed(message);
}

}  // namespace vibeloom::app
