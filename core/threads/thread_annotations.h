#pragma once
// Clang's thread-safety attributes, so -Wthread-safety can check which lock
// guards what. Other compilers see nothing.

#if defined(__clang__)
#define VIBELOOM_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define VIBELOOM_THREAD_ANNOTATION(x)
#endif

#define CAPABILITY(x) VIBELOOM_THREAD_ANNOTATION(capability(x))
#define SCOPED_CAPABILITY VIBELOOM_THREAD_ANNOTATION(scoped_lockable)
#define GUARDED_BY(x) VIBELOOM_THREAD_ANNOTATION(guarded_by(x))
#define REQUIRES(...) VIBELOOM_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define ACQUIRE(...) VIBELOOM_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define RELEASE(...) VIBELOOM_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
#define EXCLUDES(...) VIBELOOM_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
