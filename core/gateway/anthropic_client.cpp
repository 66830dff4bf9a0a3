#include "gateway/anthropic_client.h"

#include <arpa/inet.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string_view>
#include <utility>

#include "gateway/curl_handles.h"
#include "gateway/token_redaction.h"
#include "text/grapheme_prefix.h"
#include "text/unicode_text.h"

namespace vibeloom::AnthropicClient {
namespace {

using json = nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kTokenLength = 64;
constexpr std::size_t kErrorBodyCharacters = 200;
// 200 characters of any real language or emoji fit; 200 clusters of endless
// combining marks do not.
constexpr std::size_t kErrorBodyBytes = 2048;
// How much of an error body is searched for an echoed token before the cut,
// so a token straddling the cut is hidden whole.
constexpr std::size_t kErrorBodyRedactionWindow = 64 * 1024;
// No error text of this client grows beyond this, whatever it quotes.
constexpr std::size_t kMaxErrorTextBytes = 4096;
// Far above the largest real answer (9000 tokens); stops a broken gateway from
// filling memory.
constexpr std::size_t kMaxAnswerBytes = 16 * 1024 * 1024;
// Connecting gets its own bound so a long answer timeout does not also mean
// waiting minutes on an unreachable host.
constexpr auto kMaxConnectTime = std::chrono::seconds(30);

Timeout connectBound(Timeout timeout) {
    return std::min<Timeout>(timeout, std::chrono::duration_cast<Timeout>(kMaxConnectTime));
}

// A checked endpoint and token, ready for requests.
struct Gateway {
    std::string url;   // normalised by curl
    std::string host;  // host[:port], for error texts
    std::string scheme;
    bool loopback = false;
    std::string token;
};

struct CheckedGateway {
    std::optional<Gateway> gateway;
    std::string problem;  // set when gateway is empty
};

std::optional<std::string> urlPart(CURLU* url, CURLUPart part) {
    char* value = nullptr;
    const CURLUcode rc = curl_url_get(url, part, &value, 0);
    const curl::CurlString owned(value);
    if (rc != CURLUE_OK || !owned)
        return std::nullopt;
    return std::string(owned.get());
}

bool isLoopbackHost(std::string host) {
    std::transform(host.begin(), host.end(), host.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // curl answers "localhost" itself with loopback addresses, never via DNS.
    if (host == "localhost")
        return true;
    in_addr v4{};
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1) {
        return (ntohl(v4.s_addr) >> 24) == 127;
    }
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        in6_addr v6{};
        const std::string inner = host.substr(1, host.size() - 2);
        return inet_pton(AF_INET6, inner.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
    }
    return false;
}

bool isLowercaseHexToken(std::string_view token) {
    return token.size() == kTokenLength && std::all_of(token.begin(), token.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

CheckedGateway checkGateway(const GatewaySettings& settings, std::string_view source) {
    const std::string where(source);
    const auto fail = [](std::string problem) { return CheckedGateway{std::nullopt, problem}; };

    if (settings.endpoint.empty()) {
        return fail("The model gateway is not configured: set endpoint under [gateway] in " +
                    where);
    }
    const std::string expected = " (expected https://HOST/messages)";
    curl::UrlHandle url = curl::makeUrlHandle();
    if (curl_url_set(url.get(), CURLUPART_URL, settings.endpoint.c_str(), 0) != CURLUE_OK) {
        return fail("The model gateway endpoint in " + where + " is not an absolute URL" +
                    expected);
    }
    const std::string scheme = urlPart(url.get(), CURLUPART_SCHEME).value_or("");
    const std::string host = urlPart(url.get(), CURLUPART_HOST).value_or("");
    const bool loopback = isLoopbackHost(host);
    if (scheme != "https" && !(scheme == "http" && loopback)) {
        return fail("The model gateway endpoint in " + where +
                    " must use https; plain http is accepted only for a loopback host" + expected);
    }
    // Credentials of its own would travel to the gateway with every request.
    if (urlPart(url.get(), CURLUPART_USER) || urlPart(url.get(), CURLUPART_PASSWORD)) {
        return fail("The model gateway endpoint in " + where +
                    " must not contain a user name or password" + expected);
    }
    if (urlPart(url.get(), CURLUPART_PATH).value_or("") != "/messages") {
        return fail("The model gateway endpoint in " + where + " must have the path /messages" +
                    expected);
    }
    if (urlPart(url.get(), CURLUPART_QUERY) || urlPart(url.get(), CURLUPART_FRAGMENT)) {
        return fail("The model gateway endpoint in " + where +
                    " must not have a query or fragment" + expected);
    }

    if (settings.token.empty()) {
        return fail("The model gateway app token is not configured: set token under [gateway] in " +
                    where);
    }
    if (!isLowercaseHexToken(settings.token)) {
        return fail("The model gateway app token in " + where +
                    " is not valid: it must be 64 lowercase hexadecimal characters");
    }
    // It would travel in clear through name resolution and come back in
    // every error text that names the host.
    if (containsToken(settings.endpoint, settings.token)) {
        return fail("The model gateway endpoint in " + where + " must not contain the app token");
    }

    Gateway gateway;
    gateway.url = urlPart(url.get(), CURLUPART_URL).value_or(settings.endpoint);
    gateway.host = host;
    if (auto port = urlPart(url.get(), CURLUPART_PORT))
        gateway.host += ":" + *port;
    gateway.scheme = scheme;
    gateway.loopback = loopback;
    gateway.token = settings.token;
    return CheckedGateway{std::move(gateway), {}};
}

// The deployment settings' gateway, checked once for the whole process.
const CheckedGateway& configuredGateway() {
    static const CheckedGateway checked = [] {
        const DeploymentSettings& settings = deploymentSettings();
        if (!settings.readProblem.empty())
            return CheckedGateway{std::nullopt, settings.readProblem};
        return checkGateway(settings.gateway, settings.source.string());
    }();
    return checked;
}

bool isValidUtf8(std::string_view bytes) {
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    const auto length = static_cast<int32_t>(bytes.size());
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        U8_NEXT(data, i, length, c);
        if (c < 0)
            return false;
    }
    return true;
}

// The start of a failure answer's body as an error text shows it: hidden
// when not UTF-8, the token removed before the cut so an echo straddling it
// goes whole, then cut in characters and in bytes.
std::string errorBodyExcerpt(std::string_view body, std::string_view token) {
    if (!isValidUtf8(body))
        return {};
    const std::string redacted = withoutToken(body.substr(0, kErrorBodyRedactionWindow), token);
    return std::string(text::graphemePrefix(redacted, kErrorBodyCharacters, kErrorBodyBytes));
}

// Every failure of a request leaves here with the token removed from its
// text, whichever part of the request (the host, curl, the answer) supplied it.
template <typename Request>
std::string keepingTokenOutOfErrors(std::string_view token, Request request) {
    const auto safe = [token](const char* what) {
        return std::string(text::graphemePrefix(withoutToken(what, token),
                                                std::numeric_limits<std::size_t>::max(),
                                                kMaxErrorTextBytes));
    };
    try {
        return request();
    } catch (const APIError& e) {
        throw APIError(safe(e.what()));
    } catch (const GatewayTransportError& e) {
        throw GatewayTransportError(e.reason(), safe(e.what()));
    } catch (const GatewayJsonError& e) {
        throw GatewayJsonError(safe(e.what()));
    }
}

std::string secondsText(Timeout timeout) {
    std::ostringstream out;
    out << timeout.count() << " s";
    return out.str();
}

// Per-request state shared with curl's callbacks.
struct Transfer {
    std::string body;
    bool tooLarge = false;
    Timeout idleLimit{};
    Clock::time_point lastActivity = Clock::now();
    Clock::time_point deadline = Clock::time_point::max();
    curl_off_t bytesSeen = 0;  // header bytes + body bytes down + body bytes up
    curl_off_t headerBytes = 0;
    bool idleExpired = false;
    bool deadlineExpired = false;
    bool expectStatusLine = true;
    bool malformedStatusLine = false;
};

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    if (transfer->body.size() + bytes > kMaxAnswerBytes) {
        transfer->tooLarge = true;
        return 0;  // makes curl stop with CURLE_WRITE_ERROR
    }
    transfer->body.append(data, bytes);
    return bytes;
}

// "HTTP/1.1 200 OK", "HTTP/2 200": a version, three digits, then a reason or
// the line's end.
bool isStatusLine(std::string_view line) {
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (!line.starts_with("HTTP/") || line.size() < 6 || !digit(line[5]))
        return false;
    line.remove_prefix(6);
    if (line.size() >= 2 && line[0] == '.' && digit(line[1]))
        line.remove_prefix(2);
    if (line.size() < 4 || line[0] != ' ' || !digit(line[1]) || !digit(line[2]) || !digit(line[3]))
        return false;
    line.remove_prefix(4);
    return line.empty() || line[0] == ' ' || line[0] == '\r' || line[0] == '\n';
}

// libcurl 8 accepts some status lines that libcurl 7 refuses (a four-digit
// code read as its first three); judged here, both versions give the same
// error. Trailers never start with "HTTP/", later status lines always do.
size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    transfer->headerBytes += static_cast<curl_off_t>(bytes);
    const std::string_view line(data, bytes);
    const bool first = std::exchange(transfer->expectStatusLine, false);
    if ((first || line.starts_with("HTTP/")) && !isStatusLine(line)) {
        transfer->malformedStatusLine = true;
        return 0;  // makes curl stop with CURLE_WRITE_ERROR
    }
    if (line == "\r\n" || line == "\n")
        transfer->expectStatusLine = true;
    return bytes;
}

// curl's own timeouts are either total (CURLOPT_TIMEOUT) or whole-second
// speed limits; the contract here is "no progress for `timeout`", so it is
// measured from the last byte that moved in either direction.
int onProgress(void* user, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded) {
    auto* transfer = static_cast<Transfer*>(user);
    const curl_off_t seen = downloaded + uploaded + transfer->headerBytes;
    const auto now = Clock::now();
    // A server that sends a byte now and then never trips the idle limit.
    if (now >= transfer->deadline) {
        transfer->deadlineExpired = true;
        return 1;
    }
    if (seen != transfer->bytesSeen) {
        transfer->bytesSeen = seen;
        transfer->lastActivity = now;
        return 0;
    }
    if (now - transfer->lastActivity >= transfer->idleLimit) {
        transfer->idleExpired = true;
        return 1;
    }
    return 0;
}

template <typename T>
void setOption(CURL* handle, CURLoption option, T value) {
    if (const CURLcode rc = curl_easy_setopt(handle, option, value); rc != CURLE_OK) {
        throw GatewayTransportError(
            GatewayTransportError::Reason::other,
            std::string("Could not prepare the gateway request: ") + curl_easy_strerror(rc));
    }
}

[[noreturn]] void throwTransportError(CURLcode rc, const char* detail, const Gateway& gateway) {
    using Reason = GatewayTransportError::Reason;
    const std::string reason = *detail ? detail : curl_easy_strerror(rc);
    const std::string at = " at " + gateway.host;
    switch (rc) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            throw GatewayTransportError(
                Reason::hostNotFound,
                "Could not find the model gateway" + at + " (" + reason +
                    "); check the network connection and the endpoint setting");
        case CURLE_COULDNT_CONNECT:
            throw GatewayTransportError(Reason::cannotConnect,
                                        "Could not connect to the model gateway" + at + " (" +
                                            reason + "); check that it is running and reachable");
        case CURLE_OPERATION_TIMEDOUT:
            throw GatewayTransportError(Reason::timedOut, "Could not connect to the model gateway" +
                                                              at + " in time (" + reason + ")");
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
        case CURLE_SSL_CRL_BADFILE:
        case CURLE_USE_SSL_FAILED:
            throw GatewayTransportError(Reason::secureConnectionFailed,
                                        "Could not make a secure connection to the model gateway" +
                                            at + " (" + reason + ")");
        case CURLE_GOT_NOTHING:
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
        case CURLE_PARTIAL_FILE:
        case CURLE_HTTP2:
        case CURLE_HTTP2_STREAM:
            throw GatewayTransportError(Reason::connectionLost,
                                        "The connection to the model gateway" + at +
                                            " was lost before the answer was complete (" + reason +
                                            ")");
        default:
            throw GatewayTransportError(Reason::other, "The request to the model gateway" + at +
                                                           " failed (" + reason + ")");
    }
}

std::string requestBody(std::string_view prompt, std::string_view model, int maxTokens) {
    const json body = {
        {"model", std::string(model)},
        {"max_tokens", maxTokens},
        {"messages", json::array({json{{"role", "user"}, {"content", std::string(prompt)}}})},
    };
    // Invalid UTF-8 in the prompt becomes U+FFFD rather than failing the call.
    return body.dump(-1, ' ', false, json::error_handler_t::replace);
}

// The parser's explanation without its "[json.exception...]" tag and without
// the "last read" excerpt, which quotes the answer.
std::string parserReason(std::string_view what) {
    if (what.starts_with("[json.exception.")) {
        if (const auto close = what.find("] "); close != std::string_view::npos) {
            what.remove_prefix(close + 2);
        }
    }
    what = what.substr(0, what.find("; last read:"));
    return std::string(what);
}

// An answer is a few levels deep; a hostile one nested millions deep would
// cost hundreds of bytes a level to build and is refused as it is read.
constexpr int kMaxAnswerDepth = 64;

struct TooDeep {};

std::string answerText(const std::string& body) {
    const APIError wrongShape("Unexpected API response format");
    json answer;
    try {
        answer = json::parse(body, [](int depth, json::parse_event_t, json&) {
            if (depth > kMaxAnswerDepth)
                throw TooDeep{};
            return true;
        });
    } catch (const json::parse_error& e) {
        throw GatewayJsonError("The model gateway's answer is not valid JSON (" +
                               parserReason(e.what()) + ")");
    } catch (const TooDeep&) {
        throw wrongShape;
    }
    if (!answer.is_object())
        throw wrongShape;
    const auto content = answer.find("content");
    if (content == answer.end() || !content->is_array() || content->empty())
        throw wrongShape;
    if (!std::all_of(content->begin(), content->end(),
                     [](const json& block) { return block.is_object(); })) {
        throw wrongShape;
    }
    const json& first = content->front();
    const auto text = first.find("text");
    if (text == first.end() || !text->is_string())
        throw wrongShape;
    return text::trimWhitespaceAndNewlines(text->get_ref<const std::string&>());
}

std::string send(const Gateway& gateway, std::string_view prompt, std::string_view model,
                 int maxTokens, std::string_view route, Timeout timeout) {
    if (!(timeout.count() > 0) || !std::isfinite(timeout.count())) {
        throw std::invalid_argument("The gateway timeout must be a positive number of seconds");
    }
    if (route.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) {
        throw std::invalid_argument("The gateway route must be a single line");
    }

    const std::string body = requestBody(prompt, model, maxTokens);

    curl::HeaderList headers;
    headers.append("X-App-Token: " + gateway.token);
    headers.append("X-Endpoint: " + std::string(route));
    headers.append("anthropic-version: 2023-06-01");
    headers.append("Content-Type: application/json");
    // Suppress "Expect: 100-continue", which would stall large prompts on
    // servers that never send the interim answer.
    headers.append("Expect:");

    Transfer transfer;
    transfer.idleLimit = timeout;
    const Timeout total = totalDeadline(timeout);
    transfer.deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(total);
    char errorText[CURL_ERROR_SIZE] = "";

    curl::EasyHandle handle = curl::makeEasyHandle();
    CURL* h = handle.get();
    const Timeout connectLimit = connectBound(timeout);
    setOption(h, CURLOPT_URL, gateway.url.c_str());
    setOption(h, CURLOPT_PROTOCOLS_STR, gateway.scheme.c_str());
    setOption(h, CURLOPT_FOLLOWLOCATION, 0L);
    setOption(h, CURLOPT_NOSIGNAL, 1L);
    setOption(h, CURLOPT_ERRORBUFFER, errorText);
    setOption(h, CURLOPT_HTTPHEADER, headers.get());
    setOption(h, CURLOPT_POSTFIELDS, body.data());
    setOption(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    setOption(h, CURLOPT_ACCEPT_ENCODING, "");
    setOption(h, CURLOPT_WRITEFUNCTION, onBody);
    setOption(h, CURLOPT_WRITEDATA, &transfer);
    setOption(h, CURLOPT_HEADERFUNCTION, onHeader);
    setOption(h, CURLOPT_HEADERDATA, &transfer);
    setOption(h, CURLOPT_NOPROGRESS, 0L);
    setOption(h, CURLOPT_XFERINFOFUNCTION, onProgress);
    setOption(h, CURLOPT_XFERINFODATA, &transfer);
    setOption(h, CURLOPT_CONNECTTIMEOUT_MS,
              static_cast<long>(std::ceil(connectLimit.count() * 1000)));
    // The answer to a long prompt can take minutes; keep NAT mappings alive.
    setOption(h, CURLOPT_TCP_KEEPALIVE, 1L);
    setOption(h, CURLOPT_TCP_KEEPIDLE, 30L);
    setOption(h, CURLOPT_TCP_KEEPINTVL, 15L);
    // A proxy has no business between us and a gateway on this machine.
    if (gateway.loopback)
        setOption(h, CURLOPT_NOPROXY, "*");

    const CURLcode rc = curl_easy_perform(h);
    if (transfer.deadlineExpired) {
        throw GatewayTransportError(GatewayTransportError::Reason::timedOut,
                                    "The model gateway at " + gateway.host +
                                        " did not finish its answer within " + secondsText(total));
    }
    if (transfer.idleExpired) {
        throw GatewayTransportError(GatewayTransportError::Reason::timedOut,
                                    "The model gateway at " + gateway.host +
                                        " did not answer within " + secondsText(timeout));
    }
    if (transfer.tooLarge) {
        throw GatewayTransportError(GatewayTransportError::Reason::answerTooLarge,
                                    "The model gateway's answer is larger than " +
                                        std::to_string(kMaxAnswerBytes / (1024 * 1024)) + " MiB");
    }
    // A reply that is not HTTP at all: libcurl refuses it as HTTP/0.9 or as a
    // malformed status line. The scheme was checked, so neither has another cause.
    if (transfer.malformedStatusLine || rc == CURLE_UNSUPPORTED_PROTOCOL ||
        rc == CURLE_WEIRD_SERVER_REPLY) {
        throw APIError("No HTTP response");
    }
    if (rc != CURLE_OK)
        throwTransportError(rc, errorText, gateway);

    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    if (status == 0)
        throw APIError("No HTTP response");
    if (status != 200) {
        throw APIError("Proxy error " + std::to_string(status) + ": " +
                       errorBodyExcerpt(transfer.body, gateway.token));
    }
    return answerText(transfer.body);
}

}  // namespace

Timeout totalDeadline(Timeout timeout) {
    return connectBound(timeout) + 2 * timeout;
}

std::optional<std::string> configurationProblem(const GatewaySettings& settings,
                                                std::string_view settingsSource) {
    CheckedGateway checked = checkGateway(settings, settingsSource);
    if (checked.gateway)
        return std::nullopt;
    return std::move(checked.problem);
}

std::string sendMessage(std::string_view prompt, std::string_view model, int maxTokens,
                        std::string_view endpoint, Timeout timeout) {
    const CheckedGateway& checked = configuredGateway();
    if (!checked.gateway)
        throw APIError(checked.problem);
    const Gateway& gateway = *checked.gateway;
    return keepingTokenOutOfErrors(
        gateway.token, [&] { return send(gateway, prompt, model, maxTokens, endpoint, timeout); });
}

std::string sendMessage(const GatewaySettings& settings, std::string_view prompt,
                        std::string_view model, int maxTokens, std::string_view endpoint,
                        Timeout timeout) {
    const CheckedGateway checked = checkGateway(settings, "the gateway settings");
    if (!checked.gateway)
        throw APIError(checked.problem);
    const Gateway& gateway = *checked.gateway;
    return keepingTokenOutOfErrors(
        gateway.token, [&] { return send(gateway, prompt, model, maxTokens, endpoint, timeout); });
}

}  // namespace vibeloom::AnthropicClient
