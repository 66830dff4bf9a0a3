#pragma once
// A page plan made already (the year pack) as a QML value, so a screen can
// hand the share sheet pages it planned itself instead of a chat's payload.
#include <QtQml/qqmlregistration.h>
#include <QMetaType>
#include <utility>
#include <vector>

#include "storypack/story_page_plan.h"

namespace vibeloom::app {

class StoryPlanValue {
    Q_GADGET
    QML_VALUE_TYPE(storyPlan)

  public:
    StoryPlanValue() = default;
    explicit StoryPlanValue(std::vector<StoryPage> pages) : pages_(std::move(pages)) {}

    const std::vector<StoryPage>& pages() const { return pages_; }
    bool isEmpty() const { return pages_.empty(); }

  private:
    std::vector<StoryPage> pages_;
};

}  // namespace vibeloom::app
