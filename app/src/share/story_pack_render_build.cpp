/*
 * Adapts StoryPackRenderJob to the StoryPackBuild interface. The two builder functions return
 * lambdas that wrap a payload or a ready plan in a new job; start() hands over to that job, and
 * its signals are passed on as the build's own.
 */
#include "share/story_pack_render_build.h"

#include "story_pack_render_job.h"

namespace vibeloom::app {
namespace {

class RenderJobBuild : public StoryPackBuild {
  public:
    explicit RenderJobBuild(const SharePackPayload& payload) : job_(payload) { connectJob(); }
    explicit RenderJobBuild(const std::vector<StoryPage>& plan) : job_(plan, {}) { connectJob(); }
    void start() override { job_.start(); }

  private:
    void connectJob() {
        // Connected from the constructors, so even a report made from within start() already
        // reaches the build's listeners.
        connect(&job_, &StoryPackRenderJob::progress, this, &StoryPackBuild::progress);
        connect(&job_, &StoryPackRenderJob::succeeded, this, &StoryPackBuild::succeeded);
        connect(&job_, &StoryPackRenderJob::failed, this, &StoryPackBuild::failed);
    }

    StoryPackRenderJob job_;
};

}  // namespace

StoryPlanBuilder storyPlanRenderBuilder() {
    return [](const std::vector<StoryPage>& plan) -> std::unique_ptr<StoryPackBuild> {
        return std::make_unique<RenderJobBuild>(plan);
    };
}

StoryPackBuilder storyPackRenderBuilder() {
    return [](const SharePackPayload& payload) -> std::unique_ptr<StoryPackBuild> {
        return std::make_unique<RenderJobBuild>(payload);
    };
}

}  // namespace vibeloom::app
