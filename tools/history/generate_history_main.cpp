// vibeloom-generate-history: writes a synthetic Messages history (chat.db).
#include <charconv>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include <sqlite3.h>

#include "history_generator.h"

namespace {

constexpr std::string_view kUsage =
    "usage: vibeloom-generate-history --out PATH [--messages N] [--chats N] [--seed N]\n"
    "                                 [--group-share F] [--reaction-share F]\n"
    "                                 [--attributed-body-share F] [--attributed-body-everywhere]\n"
    "                                 [--wal] [--wal-tail N] [--force]\n"
    "\n"
    "  --out PATH                    the chat.db to write (refused if it exists, unless --force)\n"
    "  --messages N                  message rows, tapbacks included (default 10000)\n"
    "  --chats N                     chats (default: about one per 500 messages, 8 to 2000)\n"
    "  --seed N                      the same seed gives the same history (default 1)\n"
    "  --group-share F               share of group chats, 0..1 (default 0.35)\n"
    "  --reaction-share F            share of tapback rows, 0..1 (default 0.15)\n"
    "  --attributed-body-share F     share of messages with their text only in attributedBody\n"
    "  --attributed-body-everywhere  also store attributedBody beside every text\n"
    "  --wal                         leave the file in WAL journal mode\n"
    "  --wal-tail N                  with --wal: keep the newest N messages in the -wal file\n"
    "  --force                       replace an existing file\n";

struct UsageError {
    std::string message;
};

template <class T>
T parseNumber(std::string_view option, std::string_view text) {
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) {
        throw UsageError{std::string(option) + ": not a number: " + std::string(text)};
    }
    return value;
}

}  // namespace

int main(int argc, char** argv) {
    using vibeloom::history::HistoryOptions;
    HistoryOptions options;
    std::optional<std::filesystem::path> out;
    try {
        for (int i = 1; i < argc; ++i) {
            const std::string_view arg = argv[i];
            auto value = [&]() -> std::string_view {
                if (i + 1 >= argc) {
                    throw UsageError{std::string(arg) + " needs a value"};
                }
                return argv[++i];
            };
            if (arg == "--out") {
                out = std::filesystem::path(std::string(value()));
            } else if (arg == "--messages") {
                options.messageCount = parseNumber<int64_t>(arg, value());
            } else if (arg == "--chats") {
                options.chatCount = parseNumber<int>(arg, value());
            } else if (arg == "--seed") {
                options.seed = parseNumber<uint64_t>(arg, value());
            } else if (arg == "--group-share") {
                options.groupChatShare = parseNumber<double>(arg, value());
            } else if (arg == "--reaction-share") {
                options.reactionShare = parseNumber<double>(arg, value());
            } else if (arg == "--attributed-body-share") {
                options.attributedBodyOnlyShare = parseNumber<double>(arg, value());
            } else if (arg == "--attributed-body-everywhere") {
                options.attributedBodyAlongsideText = true;
            } else if (arg == "--wal") {
                options.wal = true;
            } else if (arg == "--wal-tail") {
                options.walTailMessages = parseNumber<int64_t>(arg, value());
            } else if (arg == "--force") {
                options.overwrite = true;
            } else if (arg == "--help" || arg == "-h") {
                std::cout << kUsage;
                return 0;
            } else {
                throw UsageError{"unknown option " + std::string(arg)};
            }
        }
        if (!out) {
            throw UsageError{"--out is required"};
        }
    } catch (const UsageError& e) {
        std::cerr << "Error: " << e.message << "\n\n" << kUsage;
        return 2;
    }

    // One connection on one thread: SQLite's allocation statistics and their
    // mutex are pure overhead here.
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    try {
        const auto started = std::chrono::steady_clock::now();
        vibeloom::history::generateHistory(*out, options);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
        std::printf("Wrote %s: %lld messages in %.2f s (%.1f MB)\n", out->c_str(),
                    static_cast<long long>(options.messageCount), took.count(),
                    static_cast<double>(std::filesystem::file_size(*out)) / 1e6);
    } catch (const std::invalid_argument& e) {
        std::cerr << "Error: " << e.what() << '\n';
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "Error: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
