// vibeloom-generate-history: writes a synthetic Messages history (chat.db).
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <locale>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>

#include <sqlite3.h>

#include "backup_writer.h"
#include "history_generator.h"

namespace {

// Printed to stdout for --help and to stderr after a usage error; an option added to the loop in
// main needs its lines here too.
constexpr std::string_view kUsage =
    "usage: vibeloom-generate-history (--out PATH | --backup DIR [--backup-password TEXT]\n"
    "                                 [--backup-rounds N] [--device-name NAME])\n"
    "                                 [--messages N] [--chats N] [--seed N]\n"
    "                                 [--group-share F] [--reaction-share F]\n"
    "                                 [--attributed-body-share F] [--attributed-body-everywhere]\n"
    "                                 [--wal] [--wal-tail N] [--plain] [--vcard PATH] [--force]\n"
    "\n"
    "  --out PATH                    the chat.db to write (refused if it exists, unless --force)\n"
    "  --backup DIR                  write an iPhone backup folder instead, with the history as\n"
    "                                its sms.db and an address book (refused if DIR exists)\n"
    "  --backup-password TEXT        encrypt the backup with this password\n"
    "  --backup-rounds N             PBKDF2 rounds of the password (default 10000000, as iOS;\n"
    "                                the second derivation step uses at most 10000)\n"
    "  --device-name NAME            the phone's name in the backup\n"
    "  --messages N                  message rows, tapbacks included (default 10000)\n"
    "  --chats N                     chats (default: about one per 500 messages, 8 to 2000)\n"
    "  --seed N                      the same seed gives the same history (default 1)\n"
    "  --group-share F               share of group chats, 0..1 (default 0.35)\n"
    "  --reaction-share F            share of tapback rows, 0..1 (default 0.15)\n"
    "  --attributed-body-share F     share of messages with their text only in attributedBody\n"
    "  --attributed-body-everywhere  also store attributedBody beside every text\n"
    "  --wal                         leave the file in WAL journal mode\n"
    "  --wal-tail N                  with --wal: keep the newest N messages in the -wal file\n"
    "  --plain                       only typed messages and tapbacks, as earlier versions wrote:\n"
    "                                no system rows, unsent, edited or deleted messages, and\n"
    "                                nobody writing to one group from two addresses\n"
    "  --vcard PATH                  also write the people's address book as a vCard file\n"
    "  --force                       replace an existing file\n";

// Not derived from std::exception: it is thrown while the arguments are parsed and caught right
// after them, where the usage text follows the message and the exit code is 2.
struct UsageError {
    std::string message;
};

// Accepts the text only when all of it is one number: "12" passes, while "12x", "" and a value too
// large for T end in a UsageError. For unsigned T a minus sign is refused as well, since
// from_chars reads it only for signed types.
template <class T>
T parseNumber(std::string_view option, std::string_view text) {
    T value{};
    bool whole = false;
    if constexpr (std::is_floating_point_v<T>) {
        // Older libc++ has no from_chars for floating point.
        std::istringstream in{std::string(text)};
        // Keeps '.' as the decimal point whatever the global locale says.
        in.imbue(std::locale::classic());
        in >> std::noskipws >> value;
        // fail() is asked before peek(), because peeking at a stream that has already reached its
        // end can set the fail bit itself. With noskipws a leading space fails, and a trailing one
        // is seen by peek().
        whole = !in.fail() && in.peek() == std::char_traits<char>::eof();
    } else {
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        // from_chars stops at the first character it cannot use, so success alone is not enough;
        // "5k" would give 5 with the end pointer on the k.
        whole = error == std::errc{} && end == text.data() + text.size();
    }
    if (!whole) {
        throw UsageError{std::string(option) + ": not a number: " + std::string(text)};
    }
    return value;
}

// Decimal megabytes, 1,000,000 bytes each. A folder counts as the sum of the regular files at
// every depth.
double megabytes(const std::filesystem::path& path) {
    std::uintmax_t bytes = 0;
    if (std::filesystem::is_directory(path)) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(path)) {
            if (entry.is_regular_file())
                bytes += entry.file_size();
        }
    } else {
        bytes = std::filesystem::file_size(path);
    }
    return static_cast<double>(bytes) / 1e6;
}

// The history is generated beside the backup, in a folder removed afterwards.
std::vector<vibeloom::history::ContactCard> writeBackupOfHistory(
    const std::filesystem::path& folder, vibeloom::history::HistoryOptions options,
    vibeloom::history::BackupOptions backup) {
    // Checked before the history is generated, so that a long run is not spent on a folder
    // writeBackup would refuse.
    if (std::filesystem::exists(folder))
        throw std::runtime_error(folder.string() + " exists already");
    const std::filesystem::path staging = folder.string() + ".history";
    // Whatever an interrupted run left under the staging name is deleted here.
    std::filesystem::remove_all(staging);
    std::filesystem::create_directories(staging);
    // Removes the staging folder on return and on an exception alike. The error_code overload
    // keeps the destructor from throwing while another exception is under way.
    struct Cleanup {
        std::filesystem::path path;
        ~Cleanup() {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    } cleanup{staging};
    // Concerns the staging chat.db alone. The backup folder itself is refused above when it
    // exists, even with --force.
    options.overwrite = true;
    std::vector<vibeloom::history::ContactCard> cards =
        vibeloom::history::generateHistory(staging / "chat.db", options);
    // A person with two addresses is one card in the phone's address book.
    if (options.realShapes)
        backup.cards = cards;
    // Reads the staging chat.db, so it has to finish before cleanup goes out of scope. With
    // --plain, backup.cards is still unset at this point and writeBackup makes up its own people.
    vibeloom::history::writeBackup(folder, staging / "chat.db", backup);
    return cards;
}

}  // namespace

// Parses the arguments, then generates. Exit code 0 is success or --help, 2 a wrong option or
// option value, 1 a failure during the work.
int main(int argc, char** argv) {
    using vibeloom::history::HistoryOptions;
    HistoryOptions options;
    // The tool turns the real shapes on unless --plain is given.
    options.realShapes = true;
    std::optional<std::filesystem::path> out;
    std::optional<std::filesystem::path> vcard;
    std::optional<std::filesystem::path> backupFolder;
    vibeloom::history::BackupOptions backup;
    try {
        for (int i = 1; i < argc; ++i) {
            const std::string_view arg = argv[i];
            // Steps i onto the option's value, so the loop continues after it. The next argument
            // is taken as it stands, even when it begins with dashes.
            auto value = [&]() -> std::string_view {
                if (i + 1 >= argc) {
                    throw UsageError{std::string(arg) + " needs a value"};
                }
                return argv[++i];
            };
            if (arg == "--out") {
                out = std::filesystem::path(std::string(value()));
            } else if (arg == "--backup") {
                backupFolder = std::filesystem::path(std::string(value()));
            } else if (arg == "--backup-password") {
                backup.password = std::string(value());
            } else if (arg == "--backup-rounds") {
                backup.passwordRounds = parseNumber<uint32_t>(arg, value());
                // The second step never takes more rounds than the first: 500 gives 500 and 500,
                // while 20,000,000 gives 20,000,000 and 10,000.
                backup.keyRounds = std::min<uint32_t>(backup.passwordRounds, 10'000);
                if (backup.passwordRounds == 0)
                    throw UsageError{"--backup-rounds must be at least 1"};
            } else if (arg == "--device-name") {
                backup.deviceName = std::string(value());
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
                // Whether --wal was given too is not looked at here; generateHistory checks the
                // combination, as the options may come in any order.
                options.walTailMessages = parseNumber<int64_t>(arg, value());
            } else if (arg == "--plain") {
                options.realShapes = false;
            } else if (arg == "--vcard") {
                vcard = std::filesystem::path(std::string(value()));
            } else if (arg == "--force") {
                options.overwrite = true;
            } else if (arg == "--help" || arg == "-h") {
                std::cout << kUsage;
                return 0;
            } else {
                throw UsageError{"unknown option " + std::string(arg)};
            }
        }
        // The two are equal when both targets are given or neither is, and each case is an error.
        if (out.has_value() == backupFolder.has_value()) {
            throw UsageError{"give either --out or --backup"};
        }
    } catch (const UsageError& e) {
        std::cerr << "Error: " << e.message << "\n\n" << kUsage;
        return 2;
    }

    // One connection on one thread: SQLite's allocation statistics and their
    // mutex are pure overhead here.
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    // sqlite3_config takes effect only before SQLite is initialised, so the call above must stay
    // ahead of the first connection opened in this block.
    try {
        const auto started = std::chrono::steady_clock::now();
        const std::vector<vibeloom::history::ContactCard> cards =
            backupFolder ? writeBackupOfHistory(*backupFolder, options, backup)
                         : vibeloom::history::generateHistory(*out, options);
        // Comes after the history, so a failed generation leaves no vCard behind.
        if (vcard)
            vibeloom::history::writeVCardFile(*vcard, cards);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
        std::printf("Wrote %s: %lld messages in %.2f s (%.1f MB)\n",
                    (backupFolder ? *backupFolder : *out).c_str(),
                    static_cast<long long>(options.messageCount), took.count(),
                    megabytes(backupFolder ? *backupFolder : *out));
    } catch (const std::invalid_argument& e) {
        // This handler has to precede the one for std::exception, its base class, or rejected
        // option values would exit with 1 instead of 2.
        std::cerr << "Error: " << e.what() << '\n';
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "Error: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
