/*
 * Starts the program as a child process with its two output streams attached to terminals,
 * collects what arrives on each and returns it with the exit status. Terminals, arguments and
 * environment are prepared first, then the process forks and the child replaces itself with the
 * program. The parent closes its copies of the terminal devices, reads until both are closed or
 * time runs out, and finally waits for the child.
 */
#include "cli_on_terminal.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <system_error>
#include <utility>

extern char** environ;

namespace vibeloom::testing {
namespace {

// Sole owner of a descriptor, with -1 for none. Moving leaves -1 behind, so a descriptor is closed
// once.
class FileDescriptor {
  public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() { reset(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    int get() const { return fd_; }
    // For openpty to fill in. The object must be empty, since a descriptor already held would be
    // overwritten without being closed.
    int* out() { return &fd_; }
    void reset() {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

  private:
    int fd_ = -1;
};

struct Terminal {
    FileDescriptor controller, device;
};

Terminal openRawTerminal() {
    Terminal t;
    // Raw mode switches off output processing, which would otherwise turn each "\n" into "\r\n".
    termios mode{};
    ::cfmakeraw(&mode);
    if (::openpty(t.controller.out(), t.device.out(), nullptr, &mode, nullptr) != 0)
        throw std::system_error(errno, std::generic_category(), "openpty");
    return t;
}

// argv and environ for the child, built before fork.
struct Invocation {
    // argv and envp point into these strings, so the vector must not change once the pointers are
    // taken.
    std::vector<std::string> storage;
    std::vector<char*> argv, envp;
};

Invocation invocation(const std::vector<std::string>& args, const std::filesystem::path& home) {
    Invocation inv;
    inv.storage.push_back(std::getenv("VIBELOOM_CLI"));
    inv.storage.insert(inv.storage.end(), args.begin(), args.end());
    const std::size_t argCount = inv.storage.size();
    for (char** e = environ; *e; ++e) {
        // The inherited HOME is left out so that the child finds just the one added below.
        if (std::strncmp(*e, "HOME=", 5) != 0)
            inv.storage.emplace_back(*e);
    }
    inv.storage.push_back("HOME=" + home.string());
    // Pointers are taken in a separate pass, after the last push_back: growth would move the
    // strings and leave earlier pointers dangling.
    for (std::size_t i = 0; i < inv.storage.size(); ++i)
        (i < argCount ? inv.argv : inv.envp).push_back(inv.storage[i].data());
    inv.argv.push_back(nullptr);
    inv.envp.push_back(nullptr);
    return inv;
}

// Reads both controllers until the program has closed both terminals.
void readUntilClosed(Terminal& out, Terminal& err, CliRun& run, pid_t child) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    pollfd fds[2] = {{out.controller.get(), POLLIN, 0}, {err.controller.get(), POLLIN, 0}};
    std::string* sinks[2] = {&run.out, &run.err};
    int open = 2;
    char buffer[4096];
    while (open > 0) {
        if (std::chrono::steady_clock::now() > giveUp) {
            ::kill(child, SIGKILL);
            return;
        }
        // The one-second timeout brings the loop back to the deadline check even when the program
        // prints nothing.
        if (::poll(fds, 2, 1000) < 0 && errno != EINTR)
            return;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                // Linux answers EIO once the last writer closed the terminal.
                fds[i].fd = -1;
                --open;
            }
        }
    }
}

}  // namespace

CliRun runCliOnTerminal(const std::vector<std::string>& args, const std::filesystem::path& home) {
    Terminal out = openRawTerminal();
    Terminal err = openRawTerminal();
    Invocation inv = invocation(args, home);
    const pid_t child = ::fork();
    if (child < 0)
        throw std::system_error(errno, std::generic_category(), "fork");
    if (child == 0) {
        ::dup2(out.device.get(), STDOUT_FILENO);
        ::dup2(err.device.get(), STDERR_FILENO);
        ::execve(inv.argv[0], inv.argv.data(), inv.envp.data());
        ::_exit(127);
    }
    // While the parent holds a device open the terminal does not count as closed, and reading
    // would last until the time limit.
    out.device.reset();
    err.device.reset();
    CliRun run;
    readUntilClosed(out, err, run, child);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal, such as the kill at the time limit, has no exit status and is
    // reported as -1.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace vibeloom::testing
