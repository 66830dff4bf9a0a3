#pragma once
// Failures below the gateway's own answer: the request never produced a
// complete HTTP answer, or a 200 answer was not JSON. They are deliberately
// not AnthropicClient::APIError, so callers can tell "the network or the
// gateway's encoding is broken" from "the gateway said no".
#include <stdexcept>
#include <string>

namespace vibeloom::inline gateway {

class GatewayTransportError : public std::runtime_error {
  public:
    enum class Kind {
        timedOut,                // no byte moved for the whole timeout, or connecting took too long
        hostNotFound,            // name resolution failed
        cannotConnect,           // refused, unreachable
        secureConnectionFailed,  // TLS handshake or certificate verification
        connectionLost,          // closed before a complete answer
        answerTooLarge,          // the answer exceeded the client's size limit
        other,
    };

    GatewayTransportError(Kind kind, const std::string& message)
        : std::runtime_error(message), kind_(kind) {}

    Kind kind() const noexcept { return kind_; }

  private:
    Kind kind_;
};

class GatewayJsonError : public std::runtime_error {
  public:
    explicit GatewayJsonError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace vibeloom::inline gateway
