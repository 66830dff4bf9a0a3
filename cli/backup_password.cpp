#include "cli/backup_password.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>
#include <iterator>
#include <stdexcept>

namespace vibeloom::cli {
namespace {

constexpr std::size_t kLongestPassword = 4096;

// What a signal handler needs to put the terminal back. A handler can reach
// nothing else, hence state of the file's own; set only while echo is off.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
struct EchoRestore {
    int fd = -1;
    termios saved{};
    struct sigaction previous[std::size(kEndingSignals)] = {};
    bool installed[std::size(kEndingSignals)] = {};
};
EchoRestore echoRestore;
volatile sig_atomic_t echoIsOff = 0;

// Ctrl-C or a kill at the prompt must not leave the shell without echo: put
// the terminal back, then end as the signal would have (tcsetattr, sigaction
// and raise are async-signal-safe).
extern "C" void restoreEchoAndEnd(int signal) {
    if (echoIsOff)
        ::tcsetattr(echoRestore.fd, TCSAFLUSH, &echoRestore.saved);
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
        if (kEndingSignals[i] == signal)
            ::sigaction(signal, &echoRestore.previous[i], nullptr);
    }
    ::raise(signal);
}

// Turns echo off for its lifetime, restoring the terminal on every path,
// an ending signal included.
class EchoOff {
  public:
    explicit EchoOff(int fd) {
        if (::tcgetattr(fd, &echoRestore.saved) != 0)
            return;
        echoRestore.fd = fd;
        for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
            struct sigaction ending {};
            ending.sa_handler = restoreEchoAndEnd;
            sigemptyset(&ending.sa_mask);
            // A signal the caller ignores (nohup) stays ignored.
            echoRestore.installed[i] =
                ::sigaction(kEndingSignals[i], nullptr, &echoRestore.previous[i]) == 0 &&
                echoRestore.previous[i].sa_handler != SIG_IGN &&
                ::sigaction(kEndingSignals[i], &ending, nullptr) == 0;
        }
        termios quiet = echoRestore.saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        quiet.c_lflag |= ECHONL;
        echoIsOff = ::tcsetattr(fd, TCSAFLUSH, &quiet) == 0;
    }
    ~EchoOff() {
        if (echoIsOff)
            ::tcsetattr(echoRestore.fd, TCSAFLUSH, &echoRestore.saved);
        echoIsOff = 0;
        for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
            if (echoRestore.installed[i])
                ::sigaction(kEndingSignals[i], &echoRestore.previous[i], nullptr);
            echoRestore.installed[i] = false;
        }
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;
};

// Byte by byte, so nothing beyond the line is consumed and no library buffer
// keeps a copy of the password.
backup::SecretBytes readLine(int fd) {
    backup::SecretBytes buffer(kLongestPassword);
    std::size_t length = 0;
    bool sawAnything = false;
    for (;;) {
        unsigned char c = 0;
        const ssize_t got = ::read(fd, &c, 1);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0 || c == '\n') {
            // Input that ends before any byte is an error, but an empty line returns an empty
            // password.
            if (got <= 0 && !sawAnything)
                throw std::runtime_error("no backup password on standard input");
            break;
        }
        sawAnything = true;
        // Exactly 4096 bytes are accepted, and one more throws.
        if (length == buffer.size())
            throw std::runtime_error("the backup password is too long");
        buffer.data()[length++] = c;
    }
    // One trailing carriage return is dropped, so "abc\r\n" yields three bytes.
    if (length > 0 && buffer.data()[length - 1] == '\r')
        --length;
    return backup::SecretBytes(buffer.data(), length);
}

}  // namespace

backup::SecretBytes readBackupPassword() {
    if (!::isatty(STDIN_FILENO))
        return readLine(STDIN_FILENO);
    std::cerr << "Backup password: " << std::flush;
    const EchoOff quiet(STDIN_FILENO);
    return readLine(STDIN_FILENO);
}

}  // namespace vibeloom::cli
