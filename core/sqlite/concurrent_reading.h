#pragma once
// SQLite counts every allocation in process-wide statistics guarded by one
// mutex, so reads on several threads at once (the detail screen's scans)
// spend much of their time waiting on each other there. Nothing here reads
// those statistics or sets a heap limit, which would need them.
namespace vibeloom::inline sqlite {

// Turns the statistics off. Only effective before SQLite is first used (a
// later call changes nothing), so a program calls it first thing.
void configureForConcurrentReading();

}  // namespace vibeloom::inline sqlite
