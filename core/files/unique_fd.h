#pragma once
#include <utility>

namespace vibeloom::files {

// Owns a POSIX file descriptor; closes it when it goes.
class UniqueFd {
  public:
    explicit UniqueFd(int fd = -1) noexcept : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd();

    int get() const noexcept { return fd_; }
    bool valid() const noexcept { return fd_ >= 0; }
    // Closes now and reports close's own failure (errno), e.g. a full disk.
    int close() noexcept;

  private:
    int fd_;
};

}  // namespace vibeloom::files
