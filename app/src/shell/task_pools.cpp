#include "shell/task_pools.h"

#include <QThread>
#include <algorithm>

namespace vibeloom::app {

TaskPools::TaskPools() {
    // The second wave runs three statistics at once; never fewer threads than that.
    userInitiated_.setMaxThreadCount(std::max(4, QThread::idealThreadCount()));
    utility_.setMaxThreadCount(2);
    utility_.setThreadPriority(QThread::LowPriority);
}

TaskPools::~TaskPools() {
    userInitiated_.waitForDone();
    utility_.waitForDone();
}

}  // namespace vibeloom::app
