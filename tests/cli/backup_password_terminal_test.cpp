// The password prompt on a terminal turns echo off; a Ctrl-C or a kill
// while it waits must give the terminal back with echo on, and the program
// must still end by that signal.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "backup_writer.h"
#include "support/chat_db_fixture.h"
#include "support/cli_process.h"

namespace vibeloom {
namespace {

using testing::TempDir;

// Asks the terminal itself, so the parent sees the mode the child has set. A failed tcgetattr also
// gives false.
bool echoing(int terminal) {
    termios mode{};
    return ::tcgetattr(terminal, &mode) == 0 && (mode.c_lflag & ECHO);
}

TEST(BackupPasswordOnATerminal, EndingSignalsRestoreEcho) {
    if (!testing::cliAvailable())
        GTEST_SKIP() << "VIBELOOM_CLI is not set (run via ctest)";
    TempDir dir;
    {
        testing::ChatDbFixture fixture(dir.path());
        fixture.addMessages(fixture.addChat("chat-1"), fixture.addHandle("+15550100"), false, 1);
    }
    // The password is what makes the program prompt; the low round counts keep the key derivation
    // short.
    history::BackupOptions options;
    options.password = "secret";
    options.passwordRounds = 3;
    options.keyRounds = 2;
    history::writeBackup(dir.path() / "backup", dir.path() / "chat.db", options);
    const std::string cli = std::getenv("VIBELOOM_CLI");
    const std::string backup = (dir.path() / "backup").string();

    for (const int signal : {SIGINT, SIGTERM}) {
        int controller = -1, device = -1;
        ASSERT_EQ(::openpty(&controller, &device, nullptr, nullptr, nullptr), 0);
        ASSERT_TRUE(echoing(device));
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // Input and error output move to the terminal while standard output stays the parent's. If
        // exec fails, _exit ends the child without running the test program's own cleanup.
        if (child == 0) {
            ::dup2(device, STDIN_FILENO);
            ::dup2(device, STDERR_FILENO);
            ::setenv("HOME", dir.path().c_str(), 1);
            ::execl(cli.c_str(), cli.c_str(), "--backup", backup.c_str(), "chats", nullptr);
            ::_exit(127);
        }
        // Waits for the prompt and for echo to go off; gives up after 60 s.
        std::string seen;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // Both must hold before the signal is sent: with echo still on, the last check would pass
        // without anything having been restored.
        while ((seen.find("Backup password: ") == std::string::npos || echoing(device)) &&
               std::chrono::steady_clock::now() < giveUp) {
            // The short wait lets the loop look at the echo flag again even when no output comes.
            pollfd ready{controller, POLLIN, 0};
            if (::poll(&ready, 1, 10) > 0) {
                char buffer[256];
                const ssize_t n = ::read(controller, buffer, sizeof buffer);
                if (n > 0)
                    seen.append(buffer, static_cast<std::size_t>(n));
            }
        }
        // EXPECT, not ASSERT, so that after a failure the child is still signalled and reaped.
        EXPECT_FALSE(echoing(device)) << "signal " << signal << ": " << seen;
        ::kill(child, signal);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // The program must die by the signal itself; catching it and exiting with a code of its
        // own would fail here.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "signal " << signal;
        // The parent's own device descriptor keeps the terminal and its mode in being after the
        // child is gone.
        EXPECT_TRUE(echoing(device)) << "signal " << signal;
        ::close(controller);
        ::close(device);
    }
}

}  // namespace
}  // namespace vibeloom
