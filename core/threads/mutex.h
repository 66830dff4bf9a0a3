#pragma once
// A std::mutex that clang's thread-safety analysis knows as a lock (the
// standard library's is not annotated), and its scoped lock.
#include <condition_variable>
#include <mutex>

#include "threads/thread_annotations.h"

namespace vibeloom::threads {

class CAPABILITY("mutex") Mutex {
  public:
    Mutex() = default;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void lock() ACQUIRE() { mutex_.lock(); }
    void unlock() RELEASE() { mutex_.unlock(); }

  private:
    friend class MutexLock;
    std::mutex mutex_;
};

// Holds the mutex from construction to destruction.
class SCOPED_CAPABILITY MutexLock {
  public:
    explicit MutexLock(Mutex& mutex) ACQUIRE(mutex) : lock_(mutex.mutex_) {}
    ~MutexLock() RELEASE() {}
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;

    // Releases the mutex until condition is notified (or wakes spuriously),
    // then holds it again: callers check their condition in a loop.
    void wait(std::condition_variable& condition) { condition.wait(lock_); }

  private:
    std::unique_lock<std::mutex> lock_;
};

}  // namespace vibeloom::threads
