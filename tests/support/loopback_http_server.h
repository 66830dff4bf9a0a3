#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for network client tests. It listens on
// an ephemeral port from construction, serves one connection at a time on its
// own thread, answers each request with the next scripted reply, and records
// every request it read. Every connection is closed after its reply.
#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace vibeloom::test_support {

using HeaderFields = std::vector<std::pair<std::string, std::string>>;

struct RecordedRequest {
    std::string method;
    std::string target;
    HeaderFields headers;  // in the order received
    std::string body;

    // The first header with this name, compared case-insensitively.
    std::optional<std::string> header(std::string_view name) const;
};

struct ScriptedReply {
    enum class Kind {
        respond,               // status, headers, complete body
        trickle,               // status and headers, then the body in pieces with pauses
        stallMidBody,          // announces the whole body, sends only part, then waits
        closeWithoutResponse,  // reads the request and hangs up
        rawBytes,              // sends `body` as is (not HTTP) and hangs up
    };

    Kind kind = Kind::respond;
    int status = 200;
    HeaderFields headers;  // besides Content-Length and Connection
    std::string body;
    std::size_t sentBeforeStall = 0;     // stallMidBody
    std::size_t pieces = 1;              // trickle
    std::chrono::milliseconds pause{0};  // trickle: between pieces

    static ScriptedReply withStatus(int status, std::string body);
    static ScriptedReply json(std::string body) { return withStatus(200, std::move(body)); }
    static ScriptedReply trickled(std::string body, std::size_t pieces,
                                  std::chrono::milliseconds pause);
    static ScriptedReply stalledAfter(std::string body, std::size_t bytesSent);
    static ScriptedReply hangUp();
    static ScriptedReply raw(std::string bytes);
};

class LoopbackHttpServer {
  public:
    LoopbackHttpServer();
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    std::uint16_t port() const { return port_; }
    // "http://127.0.0.1:PORT" + path
    std::string url(std::string_view path = "/messages") const;

    // Replies are used in order, one per request; with none left the server
    // answers 500 "no scripted reply".
    void enqueue(ScriptedReply reply);

    std::vector<RecordedRequest> requests() const;
    int connectionCount() const;

  private:
    void serve();
    void handle(int client);
    ScriptedReply nextReply();
    void sendReply(int client, const ScriptedReply& reply, char* buffer, std::size_t bufferSize);
    bool waitReadable(int fd) const;  // false when the server is stopping

    int listener_ = -1;
    int stopPipe_[2] = {-1, -1};
    std::uint16_t port_ = 0;
    mutable std::mutex mutex_;
    std::deque<ScriptedReply> replies_;
    std::vector<RecordedRequest> requests_;
    int connections_ = 0;
    std::thread thread_;
};

// A loopback port with nothing listening on it (bound, read, released).
std::uint16_t unusedLoopbackPort();

}  // namespace vibeloom::test_support
