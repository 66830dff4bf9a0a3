#pragma once
// One build of a story pack as the share sheet sees it: started once, it
// reports progress texts and ends with the written files or an error text.
// The sheet gets its builds from a StoryPackBuilder, so tests can hand it
// builds whose outcome and timing they control.
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include <vector>

#include "storypack/share_pack_payload.h"
#include "storypack/story_page_plan.h"

namespace vibeloom::app {

class StoryPackBuild : public QObject {
    Q_OBJECT

  public:
    using QObject::QObject;
    // May report synchronously or later on the UI thread.
    virtual void start() = 0;

  signals:
    void progress(const QString& text);
    void succeeded(const QStringList& filePaths);  // absolute paths in page order
    void failed(const QString& message);
};

using StoryPackBuilder = std::function<std::unique_ptr<StoryPackBuild>(const SharePackPayload&)>;
// Builds of a plan made already (the year pack).
using StoryPlanBuilder =
    std::function<std::unique_ptr<StoryPackBuild>(const std::vector<StoryPage>&)>;

}  // namespace vibeloom::app
