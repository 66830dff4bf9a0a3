#include "shell/task_pools.h"

#include <QThread>
#include <algorithm>

namespace vibeloom::app {

TaskPools::TaskPools() {
    // The second wave runs three statistics at once; never fewer threads than that.
    userInitiated_.setMaxThreadCount(std::max(4, QThread::idealThreadCount()));
    // The contact warm-up, the years, the activity and the profiles side by side.
    utility_.setMaxThreadCount(4);
    utility_.setThreadPriority(QThread::LowPriority);
}

TaskPools::~TaskPools() {
    userInitiated_.waitForDone();
    utility_.waitForDone();
}

}  // namespace vibeloom::app
