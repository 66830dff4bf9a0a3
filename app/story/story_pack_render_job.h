#pragma once
// Builds one story pack on the UI thread's event loop: each page is laid out
// and rendered on the UI thread (Qt Quick requires it), one after another,
// and encoded and written on a worker thread while the next page is laid out.
#include <QObject>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <memory>

#include <vector>

#include "storypack/share_pack_payload.h"
#include "storypack/story_page_plan.h"

namespace vibeloom::app {

class StoryPackRenderJob : public QObject {
    Q_OBJECT
  public:
    // outputDirectory empty: a fresh makePackDirectory() that only its owner
    // may read, removed with the job (it holds member names); else pages go
    // straight into outputDirectory and stay.
    explicit StoryPackRenderJob(SharePackPayload payload,
                                std::filesystem::path outputDirectory = {},
                                QObject* parent = nullptr);
    // A plan made already (the year pack), drawn as it stands.
    StoryPackRenderJob(std::vector<storypack::StoryPage> plan,
                       std::filesystem::path outputDirectory, QObject* parent = nullptr);
    // Waits for the pages being written, then removes a folder it made.
    ~StoryPackRenderJob() override;

    // Starts once; the signals arrive on later turns of the event loop.
    void start();

  signals:
    void progress(const QString& text);            // each plan text in order, then "Done."
    void succeeded(const QStringList& filePaths);  // absolute paths in page order
    void failed(const QString& message);  // the error's description; files already written stay

  private:
    struct State;
    // Lays out the next page unless one waits laid out; false when none was.
    bool layOutNextPage();
    void renderNextPage();
    void renderWhenWriterHasRoom();
    void finishWithError(const QString& message);

    std::unique_ptr<State> state_;
};

}  // namespace vibeloom::app
