#pragma once
#include <stdexcept>
#include <string>

#include "errors/error_code.h"

namespace vibeloom::inline errors {

// The error of the store and the story pack writer: a code of ErrorCode plus
// a message that screens show as it stands.
class DomainError : public std::runtime_error {
  public:
    // The error domain every DomainError belongs to.
    static constexpr const char* kDomain = "VibeloomLite";

    DomainError(ErrorCode code, std::string message)
        : std::runtime_error(message), code_(code), message_(std::move(message)) {}

    ErrorCode code() const noexcept { return code_; }
    int numericCode() const noexcept { return vibeloom::numericCode(code_); }
    const std::string& message() const noexcept { return message_; }

  private:
    ErrorCode code_;
    std::string message_;
};

}  // namespace vibeloom::inline errors
