#pragma once
// Failures below the gateway's own answer: the request never produced a
// complete HTTP answer, or a 200 answer was not JSON. They are deliberately
// not AnthropicClient::APIError, so callers can tell "the network or the
// gateway's encoding is broken" from "the gateway said no".
#include <cstddef>
#include <stdexcept>
#include <string>

namespace vibeloom {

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

    GatewayTransportError(Kind kind, int curlCode, const std::string& message)
        : std::runtime_error(message), kind_(kind), curlCode_(curlCode) {}

    Kind kind() const noexcept { return kind_; }
    // The libcurl result code (CURLcode); 0 when the failure was our own limit.
    int curlCode() const noexcept { return curlCode_; }

  private:
    Kind kind_;
    int curlCode_;
};

class GatewayJsonError : public std::runtime_error {
  public:
    GatewayJsonError(std::size_t byteOffset, const std::string& message)
        : std::runtime_error(message), byteOffset_(byteOffset) {}

    // Where in the answer body the parser gave up.
    std::size_t byteOffset() const noexcept { return byteOffset_; }

  private:
    std::size_t byteOffset_;
};

}  // namespace vibeloom
