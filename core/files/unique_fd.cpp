/*
 * Closes each owned descriptor once, on assignment, on request or on destruction.
 */
#include "files/unique_fd.h"

#include <unistd.h>

namespace vibeloom::files {

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

UniqueFd::~UniqueFd() {
    close();
}

int UniqueFd::close() noexcept {
    if (fd_ < 0)
        return 0;
    // fd_ becomes -1 first, so a failed close is never repeated on a reused number.
    const int result = ::close(std::exchange(fd_, -1));
    return result;
}

}  // namespace vibeloom::files
