#pragma once
#include <string>

#include "errors/error.h"
#include "errors/error_code.h"

namespace vibeloom::inline errors {

// The error of the store and the story pack writer: the code of the
// operation that failed (ErrorCode), its kind and the message.
class DomainError : public Error {
  public:
    DomainError(ErrorCode code, ErrorKind kind, std::string message)
        : Error(kind, message), code_(code), message_(std::move(message)) {}

    ErrorCode code() const noexcept { return code_; }
    int numericCode() const noexcept { return vibeloom::numericCode(code_); }
    const std::string& message() const noexcept { return message_; }

  private:
    ErrorCode code_;
    std::string message_;
};

}  // namespace vibeloom::inline errors
