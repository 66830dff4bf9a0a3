#pragma once
// Generated histories shared by the benchmarks, written once per size and
// kept under the system temporary folder between runs.
#include <cstdint>
#include <filesystem>

#include "history_generator.h"

namespace vibeloom::bench {

inline std::filesystem::path benchHistory(int64_t messages, double attributedBodyOnlyShare = 0) {
    const auto dir = std::filesystem::temp_directory_path() / "vibeloom-bench";
    std::filesystem::create_directories(dir);
    const auto path = dir / ("history-" + std::to_string(messages) + "-" +
                             std::to_string(static_cast<int>(attributedBodyOnlyShare * 100)) + ".db");
    if (!std::filesystem::exists(path)) {
        history::HistoryOptions options;
        options.seed = 2024;
        options.messageCount = messages;
        options.attributedBodyOnlyShare = attributedBodyOnlyShare;
        history::generateHistory(path, options);
    }
    return path;
}

}  // namespace vibeloom::bench
