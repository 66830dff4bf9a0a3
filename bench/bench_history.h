#pragma once
// Generated histories shared by the benchmarks, written once per size and
// kept between runs in a folder of the user's own ($VIBELOOM_BENCH_DIR, else
// the XDG cache folder), never under a fixed name in the shared temporary
// folder where another user could plant or read them.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "history_generator.h"

namespace vibeloom::bench {

inline std::filesystem::path benchDirectory() {
    std::filesystem::path dir;
    if (const char* chosen = std::getenv("VIBELOOM_BENCH_DIR"); chosen && *chosen) {
        dir = chosen;
    } else if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && *cache == '/') {
        dir = std::filesystem::path(cache) / "vibeloom" / "bench";
    } else {
        const char* home = std::getenv("HOME");
        dir = std::filesystem::path(home && *home ? home : ".") / ".cache" / "vibeloom" / "bench";
    }
    std::filesystem::create_directories(dir);
    struct stat st = {};
    if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
        throw std::runtime_error(dir.string() + " is not a folder of this user's own");
    }
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
    return dir;
}

// Real shapes are the rows of a current Mac (the generator's default);
// plain ones are the tables earlier figures were measured on, kept so those
// figures stay comparable.
enum class Shapes { plain, real };

// What a history's file name adds for its shapes: plain files keep the
// names they were cached under.
inline std::string shapesSuffix(Shapes shapes) {
    return shapes == Shapes::real ? "-real" : "";
}

inline std::filesystem::path benchHistory(int64_t messages, double attributedBodyOnlyShare = 0,
                                          Shapes shapes = Shapes::plain) {
    const auto dir = benchDirectory();
    const auto path = dir / ("history-" + std::to_string(messages) + "-" +
                             std::to_string(static_cast<int>(attributedBodyOnlyShare * 100)) +
                             shapesSuffix(shapes) + ".db");
    if (!std::filesystem::exists(path)) {
        history::HistoryOptions options;
        options.seed = 2024;
        options.messageCount = messages;
        options.attributedBodyOnlyShare = attributedBodyOnlyShare;
        options.realShapes = shapes == Shapes::real;
        history::generateHistory(path, options);
    }
    return path;
}

}  // namespace vibeloom::bench
