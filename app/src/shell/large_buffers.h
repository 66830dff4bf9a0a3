#pragma once
// Full story pages (8 MB each) are drawn, encoded and decoded while the share
// sheet is open. The C library's allocator otherwise raises its threshold for
// mapping blocks of their own to the largest block freed so far, so after
// the first page every later one comes from the heap, whose freed pages stay
// resident for as long as the process runs.
namespace vibeloom::app {

// Blocks of 1 MB and more get mappings of their own, returned when freed.
// Call once, before any thread starts.
void returnLargeBuffersWhenFreed();

}  // namespace vibeloom::app
