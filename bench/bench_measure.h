#pragma once
// What several benchmarks measure alike: a statement stepped bare, time,
// medians, and the process's resident memory.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <time.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace vibeloom::bench {

inline double clockMilliseconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// CPU time of the whole process, so work on other threads counts.
template <typename F>
double cpuMilliseconds(F&& f) {
    const double start = clockMilliseconds(CLOCK_PROCESS_CPUTIME_ID);
    f();
    return clockMilliseconds(CLOCK_PROCESS_CPUTIME_ID) - start;
}

template <typename F>
double wallMilliseconds(F&& f) {
    const double start = clockMilliseconds(CLOCK_MONOTONIC);
    f();
    return clockMilliseconds(CLOCK_MONOTONIC) - start;
}

inline double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Steps every row and touches every column the way the product reads it;
// the rows stepped. `bytes` sums what was read, so nothing is optimised away.
inline int64_t stepEveryColumn(sqlite3_stmt* s, int64_t* bytes) {
    int64_t rows = 0;
    const int columns = sqlite3_column_count(s);
    while (sqlite3_step(s) == SQLITE_ROW) {
        ++rows;
        for (int c = 0; c < columns; ++c) {
            if (sqlite3_column_type(s, c) == SQLITE_TEXT) {
                benchmark::DoNotOptimize(sqlite3_column_text(s, c));
                *bytes += sqlite3_column_bytes(s, c);
            } else {
                *bytes += sqlite3_column_int64(s, c);
            }
        }
    }
    return rows;
}

// Resident set size in MB from /proc/self/status ("VmRSS:" or "VmHWM:").
inline double residentMegabytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(field, 0) == 0)
            return std::stod(line.substr(field.size())) / 1024.0;
    }
    return 0;
}

// Lets the next VmHWM reading start from the current resident size.
inline void resetPeakResident() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

}  // namespace vibeloom::bench
