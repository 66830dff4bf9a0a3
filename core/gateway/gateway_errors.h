#pragma once
// Failures below the gateway's own answer: the request never produced a
// complete HTTP answer, or a 200 answer was not JSON. They are deliberately
// not AnthropicClient::APIError, so callers can tell "the network or the
// gateway's encoding is broken" from "the gateway said no".
#include <string>

#include "errors/error.h"

namespace vibeloom::inline gateway {

class GatewayTransportError : public Error {
  public:
    enum class Reason {
        timedOut,                // no byte moved for the whole timeout, or connecting took too long
        hostNotFound,            // name resolution failed
        cannotConnect,           // refused, unreachable
        secureConnectionFailed,  // TLS handshake or certificate verification
        connectionLost,          // closed before a complete answer
        answerTooLarge,          // the answer exceeded the client's size limit
        other,
    };

    GatewayTransportError(Reason reason, const std::string& message)
        : Error(reason == Reason::answerTooLarge ? ErrorKind::tooLarge : ErrorKind::network,
                message),
          reason_(reason) {}

    Reason reason() const noexcept { return reason_; }

  private:
    Reason reason_;
};

class GatewayJsonError : public Error {
  public:
    explicit GatewayJsonError(const std::string& message)
        : Error(ErrorKind::modelAnswer, message) {}
};

}  // namespace vibeloom::inline gateway
