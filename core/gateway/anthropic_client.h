#pragma once
// The one network client: sends a prompt as a single user message to the
// maker's model gateway (which forwards it to the Anthropic Messages API) and
// returns the text of the answer's first content block.
//
// Calls block the calling thread until the answer or a failure arrives, so run
// them off the UI thread. Any number may run at once; each is one independent
// HTTPS request with no retries, no redirects followed and no cookies.
//
// Failures:
//  - AnthropicClient::APIError: the settings are unusable, the gateway answered
//    with a status other than 200, or the answer has the wrong shape;
//  - GatewayTransportError: no complete HTTP answer (offline, refused, TLS,
//    timeout, total deadline, connection lost);
//  - GatewayJsonError: a 200 answer whose body is not JSON.
// No error text ever contains the app token, in any letter case or grouping
// (see token_redaction.h), and none is longer than 4 KiB; a failure answer's
// body is quoted for at most 200 characters and 2 KiB.
#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "gateway/deployment_settings.h"
#include "gateway/gateway_errors.h"

namespace vibeloom::AnthropicClient {

class APIError : public Error {
  public:
    explicit APIError(const std::string& message) : Error(ErrorKind::modelAnswer, message) {}
    // What a screen shows for this error, exactly.
    std::string message() const { return what(); }
};

// The longest wait for the answer to begin or, once begun, to continue.
using Timeout = std::chrono::duration<double>;

// The longest a whole request may take, however steadily bytes arrive: the
// connect bound (the timeout, at most 30 s) plus twice the timeout; 150 s for
// a descriptor, 630 s for the life analysis. The answer is not streamed, so a
// healthy gateway may spend nearly one timeout before its first byte; the
// second covers sending the prompt and receiving the answer on a slow link.
// A server that drips a byte now and then is cut off here rather than never.
Timeout totalDeadline(Timeout timeout);

// What the two callers send; the client itself takes the four values separately.
struct RequestProfile {
    std::string_view model;
    int maxTokens;
    std::string_view endpoint;  // the gateway route, sent as X-Endpoint
    Timeout timeout;
};
inline constexpr RequestProfile kPersonalityDescriptorProfile{"claude-haiku-4-5-20251001", 220,
                                                              "personality", Timeout(60)};
inline constexpr RequestProfile kLifeAnalysisProfile{"claude-sonnet-4-6", 9000, "life-analysis",
                                                     Timeout(300)};

// Sends prompt with the process's deployment settings (deploymentSettings(),
// checked once on first use). Returns the first content block's text with
// leading and trailing white space and line breaks removed.
// endpoint is the route name for the X-Endpoint header, not a URL; it and
// timeout are the caller's: a route with a line break or a timeout that is not
// positive throws std::invalid_argument.
std::string sendMessage(std::string_view prompt, std::string_view model, int maxTokens,
                        std::string_view endpoint, Timeout timeout);

// The same with explicitly given settings, checked on every call.
std::string sendMessage(const GatewaySettings& settings, std::string_view prompt,
                        std::string_view model, int maxTokens, std::string_view endpoint,
                        Timeout timeout);

// Why settings cannot be used (the text of the APIError a request would
// raise), or nothing when they can: the endpoint must be an absolute https URL
// whose path is "/messages", without user info, query or fragment (plain http
// only for a loopback host); the token must be 64 lowercase hexadecimal
// characters. settingsSource names where the settings came from, for the text.
std::optional<std::string> configurationProblem(const GatewaySettings& settings,
                                                std::string_view settingsSource = "vibeloom.conf");

}  // namespace vibeloom::AnthropicClient
