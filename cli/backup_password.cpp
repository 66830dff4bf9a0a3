/*
 * Reads one line from standard input as the backup password and returns it in SecretBytes. Piped
 * input is read directly, while on a terminal a prompt goes to standard error and echo stays off
 * until the line has been read.
 */
#include "cli/backup_password.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>
#include <stdexcept>

namespace vibeloom::cli {
namespace {

constexpr std::size_t kLongestPassword = 4096;

// Turns echo off for its lifetime, restoring the terminal on every path.
class EchoOff {
  public:
    explicit EchoOff(int fd) : fd_(fd) {
        if (::tcgetattr(fd_, &saved_) != 0)
            return;
        termios quiet = saved_;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        // The Enter key's newline is still echoed, so later output starts on a fresh line.
        quiet.c_lflag |= ECHONL;
        // The destructor restores the saved settings only if this change succeeded.
        active_ = ::tcsetattr(fd_, TCSAFLUSH, &quiet) == 0;
    }
    ~EchoOff() {
        if (active_)
            ::tcsetattr(fd_, TCSAFLUSH, &saved_);
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

  private:
    int fd_;
    termios saved_{};
    bool active_ = false;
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
