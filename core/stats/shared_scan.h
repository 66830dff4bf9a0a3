#pragma once
// One scan's result for everyone who asks during one load. The first caller
// runs the scan on its own thread; callers arriving meanwhile wait for it
// rather than starting another. A failure is kept like a value: every caller
// gets the same exception, and nothing runs the scan again.
#include <future>

#include "threads/mutex.h"

namespace vibeloom::inline stats {

template <typename T>
class SharedScan {
  public:
    SharedScan() = default;
    SharedScan(const SharedScan&) = delete;
    SharedScan& operator=(const SharedScan&) = delete;

    // The result stays valid for the lifetime of this object.
    template <typename Scan>
    const T& get(Scan&& scan) {
        std::promise<T> promise;
        std::shared_future<T> result;
        bool mine = false;
        {
            threads::MutexLock lock(mutex_);
            if (!result_.valid()) {
                result_ = promise.get_future().share();
                mine = true;
            }
            result = result_;
        }
        if (mine) {
            try {
                promise.set_value(scan());
            } catch (...) {
                promise.set_exception(std::current_exception());
            }
        }
        // The state is shared with result_, which is never reassigned once set.
        return result.get();
    }

  private:
    threads::Mutex mutex_;
    std::shared_future<T> result_ GUARDED_BY(mutex_);
};

}  // namespace vibeloom::inline stats
