#pragma once
// The share sheet's builds of real pages: each one a StoryPackRenderJob
// writing into a fresh pack folder.
#include "share/story_pack_build.h"

namespace vibeloom::app {

StoryPackBuilder storyPackRenderBuilder();
StoryPlanBuilder storyPlanRenderBuilder();

}  // namespace vibeloom::app
