/*
 * Adapts a page-rendering job to the share sheet's build interface. The builder returned at the
 * end makes one adapter per payload, and its constructor forwards the job's signals before start()
 * can run the job.
 */
#include "share/story_pack_render_build.h"

#include "story_pack_render_job.h"

namespace vibeloom::app {
namespace {

class RenderJobBuild : public StoryPackBuild {
  public:
    explicit RenderJobBuild(const SharePackPayload& payload) : job_(payload) {
        connect(&job_, &StoryPackRenderJob::progress, this, &StoryPackBuild::progress);
        connect(&job_, &StoryPackRenderJob::succeeded, this, &StoryPackBuild::succeeded);
        connect(&job_, &StoryPackRenderJob::failed, this, &StoryPackBuild::failed);
    }
    void start() override { job_.start(); }

  private:
    // Held by value, so destroying the build destroys its job too.
    StoryPackRenderJob job_;
};

}  // namespace

StoryPackBuilder storyPackRenderBuilder() {
    return [](const SharePackPayload& payload) -> std::unique_ptr<StoryPackBuild> {
        return std::make_unique<RenderJobBuild>(payload);
    };
}

}  // namespace vibeloom::app
