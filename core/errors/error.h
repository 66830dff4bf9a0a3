#pragma once
#include <stdexcept>
#include <string>

#include "errors/error_kind.h"

namespace vibeloom::inline errors {

// Every failure of ours that a caller may act on: its kind, and a message a
// screen shows as it stands.
class Error : public std::runtime_error {
  public:
    Error(ErrorKind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}

    ErrorKind kind() const noexcept { return kind_; }

  private:
    ErrorKind kind_;
};

}  // namespace vibeloom::inline errors
