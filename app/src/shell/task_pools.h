#pragma once
// The two pools that core calls run on: user-initiated for what the user is
// waiting for (chat list, statistics), utility for warm-ups.
#include <QThreadPool>

namespace vibeloom::app {

class TaskPools {
  public:
    TaskPools();
    ~TaskPools();
    TaskPools(const TaskPools&) = delete;
    TaskPools& operator=(const TaskPools&) = delete;

    QThreadPool& userInitiated() { return userInitiated_; }
    QThreadPool& utility() { return utility_; }
    // True while any task is still running or queued.
    bool busy() const {
        return userInitiated_.activeThreadCount() > 0 || utility_.activeThreadCount() > 0;
    }

  private:
    QThreadPool userInitiated_;
    QThreadPool utility_;
};

}  // namespace vibeloom::app
