#pragma once
#include <stdexcept>
#include <string>

namespace vibeloom {

// The error of the store and the story pack writer: a code from the shared
// registry plus a message that screens show as it stands.
class DomainError : public std::runtime_error {
public:
    static constexpr const char* kDomain = "VibeloomLite";

    DomainError(int code, std::string message)
        : std::runtime_error(message), code_(code), message_(std::move(message)) {}

    int code() const noexcept { return code_; }
    const std::string& message() const noexcept { return message_; }
    std::string domain() const { return kDomain; }

private:
    int code_;
    std::string message_;
};

}  // namespace vibeloom
