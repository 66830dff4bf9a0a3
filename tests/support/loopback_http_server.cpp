/*
 * Plays scripted HTTP replies to a client under test from a background thread. The constructor
 * binds the socket and starts serve(), which accepts a connection, lets handle() read and record
 * one request, and sends the reply that nextReply() takes from the queue. The test thread and the
 * server thread share the replies, requests and connection count under mutex_. Stopping goes
 * through a pipe whose byte is never read, so once it is written every later wait sees it too.
 */
#include "support/loopback_http_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>

namespace vibeloom::test_support {
namespace {

[[noreturn]] void throwErrno(const char* what) {
    throw std::system_error(errno, std::generic_category(), what);
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t");
    // A blank value becomes an empty string; this test also keeps npos out of the length
    // arithmetic below.
    if (first == std::string_view::npos)
        return {};
    return std::string(s.substr(first, s.find_last_not_of(" \t") - first + 1));
}

sockaddr_in loopbackAddress(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Loops because send may accept only part of the bytes. MSG_NOSIGNAL turns a write to a closed
// connection into an error return, where SIGPIPE would otherwise end the test process.
bool sendAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        bytes.remove_prefix(static_cast<size_t>(sent));
    }
    return true;
}

// The length is a parameter because a stalled reply must announce its whole body while sending
// only part of it.
std::string statusHead(const ScriptedReply& reply, std::size_t contentLength) {
    std::string head = "HTTP/1.1 " + std::to_string(reply.status) +
                       (reply.status == 200 ? " OK" : " Scripted") + "\r\n";
    for (const auto& [name, value] : reply.headers) head += name + ": " + value + "\r\n";
    head += "Content-Length: " + std::to_string(contentLength) + "\r\n";
    head += "Connection: close\r\n\r\n";
    return head;
}

}  // namespace

std::optional<std::string> RecordedRequest::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (equalsIgnoringCase(key, name))
            return value;
    }
    return std::nullopt;
}

ScriptedReply ScriptedReply::withStatus(int status, std::string body) {
    ScriptedReply reply;
    reply.status = status;
    reply.headers = {{"Content-Type", "application/json"}};
    reply.body = std::move(body);
    return reply;
}

ScriptedReply ScriptedReply::trickled(std::string body, std::size_t pieces,
                                      std::chrono::milliseconds pause) {
    ScriptedReply reply = withStatus(200, std::move(body));
    reply.kind = Kind::trickle;
    // At least one piece, since sendReply divides by this number.
    reply.pieces = std::max<std::size_t>(pieces, 1);
    reply.pause = pause;
    return reply;
}

ScriptedReply ScriptedReply::stalledAfter(std::string body, std::size_t bytesSent) {
    ScriptedReply reply = withStatus(200, std::move(body));
    reply.kind = Kind::stallMidBody;
    reply.sentBeforeStall = std::min(bytesSent, reply.body.size());
    return reply;
}

ScriptedReply ScriptedReply::hangUp() {
    ScriptedReply reply;
    reply.kind = Kind::closeWithoutResponse;
    return reply;
}

ScriptedReply ScriptedReply::raw(std::string bytes) {
    ScriptedReply reply;
    reply.kind = Kind::rawBytes;
    reply.body = std::move(bytes);
    return reply;
}

LoopbackHttpServer::LoopbackHttpServer() {
    if (::pipe2(stopPipe_, O_CLOEXEC) != 0)
        throwErrno("pipe2");
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0)
        throwErrno("socket");
    // Port 0 lets the kernel choose a free port; getsockname below writes the chosen one back into
    // address.
    sockaddr_in address = loopbackAddress(0);
    socklen_t length = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 16) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        // The close calls may overwrite errno, so it is saved first. The destructor does not run
        // when a constructor throws, hence the closing by hand.
        const int saved = errno;
        ::close(listener_);
        ::close(stopPipe_[0]);
        ::close(stopPipe_[1]);
        throw std::system_error(saved, std::generic_category(), "listen on 127.0.0.1");
    }
    port_ = ntohs(address.sin_port);
    // Started last, because serve() uses the listener and the pipe at once.
    thread_ = std::thread([this] { serve(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
    const char stop = 1;
    // The byte wakes the thread from whichever poll it is in. The join must come before the
    // descriptors are closed, or the thread could still be using them.
    [[maybe_unused]] const ssize_t written = ::write(stopPipe_[1], &stop, 1);
    thread_.join();
    ::close(listener_);
    ::close(stopPipe_[0]);
    ::close(stopPipe_[1]);
}

std::string LoopbackHttpServer::url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

void LoopbackHttpServer::enqueue(ScriptedReply reply) {
    std::lock_guard lock(mutex_);
    replies_.push_back(std::move(reply));
}

std::vector<RecordedRequest> LoopbackHttpServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

int LoopbackHttpServer::connectionCount() const {
    std::lock_guard lock(mutex_);
    return connections_;
}

bool LoopbackHttpServer::waitReadable(int fd) const {
    // Waits without a timeout on the given descriptor and on the stop pipe. When both are ready,
    // stopping wins. A hang-up or error on fd also counts as readable, and the following recv or
    // accept4 reports it.
    pollfd fds[2] = {{fd, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
    while (true) {
        const int ready = ::poll(fds, 2, -1);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0 || fds[1].revents)
            return false;
        if (fds[0].revents)
            return true;
    }
}

void LoopbackHttpServer::serve() {
    while (waitReadable(listener_)) {
        const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        {
            std::lock_guard lock(mutex_);
            ++connections_;
        }
        try {
            handle(client);
        } catch (const std::exception&) {
            // A malformed request ends that connection, not the test process.
        }
        ::close(client);
    }
}

void LoopbackHttpServer::handle(int client) {
    // Read the head, then Content-Length bytes of body.
    std::string received;
    std::size_t headEnd = std::string::npos;
    char buffer[8192];
    const auto readMore = [&] {
        if (!waitReadable(client))
            return false;
        const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
        if (n <= 0)
            return false;
        received.append(buffer, static_cast<size_t>(n));
        return true;
    };
    // The head may arrive in several reads, so the search is repeated over all bytes received so
    // far.
    while ((headEnd = received.find("\r\n\r\n")) == std::string::npos) {
        if (!readMore())
            return;
        // Not HTTP (a TLS handshake, say): answer at once, as a plain HTTP
        // server would, so the client fails fast instead of both sides waiting.
        if (!std::isupper(static_cast<unsigned char>(received[0]))) {
            sendReply(client, nextReply(), buffer, sizeof buffer);
            return;
        }
    }

    RecordedRequest request;
    std::string_view head(received.data(), headEnd);
    auto lineEnd = head.find("\r\n");
    const std::string_view requestLine = head.substr(0, lineEnd);
    const auto firstSpace = requestLine.find(' ');
    const auto secondSpace = requestLine.find(' ', firstSpace + 1);
    request.method = std::string(requestLine.substr(0, firstSpace));
    // For "POST /messages HTTP/1.1" the spaces are at 4 and 14, so the target is the 9 characters
    // from position 5.
    request.target = std::string(requestLine.substr(firstSpace + 1, secondSpace - firstSpace - 1));
    // head stops before the blank line, so its last header has no line break after it; lineEnd is
    // then npos and the loop ends after that line. A line without a colon is skipped.
    while (lineEnd != std::string_view::npos) {
        head.remove_prefix(lineEnd + 2);
        lineEnd = head.find("\r\n");
        const std::string_view line = head.substr(0, lineEnd);
        const auto colon = line.find(':');
        if (colon == std::string_view::npos)
            continue;
        request.headers.emplace_back(std::string(line.substr(0, colon)),
                                     trim(line.substr(colon + 1)));
    }

    // A client that sent this header may hold back its body until it sees the interim answer, so
    // this has to come before the body is read.
    if (auto expect = request.header("Expect");
        expect && equalsIgnoringCase(*expect, "100-continue")) {
        sendAll(client, "HTTP/1.1 100 Continue\r\n\r\n");
    }
    std::size_t contentLength = 0;
    // A value that is not a number makes stoul throw; serve() catches that and closes the
    // connection with neither a record nor a reply.
    if (auto value = request.header("Content-Length"))
        contentLength = std::stoul(*value);
    const std::size_t bodyStart = headEnd + 4;
    // The reads for the head may already have brought in some or all of the body. If the client
    // closes early, the shorter body is still recorded and answered.
    while (received.size() - bodyStart < contentLength) {
        if (!readMore())
            break;
    }
    request.body = received.substr(bodyStart, contentLength);

    {
        // Recorded before the reply goes out, so a test that has received its answer will find the
        // request in requests(). The lock is released first because nextReply() takes the same
        // mutex.
        std::lock_guard lock(mutex_);
        requests_.push_back(std::move(request));
    }
    sendReply(client, nextReply(), buffer, sizeof buffer);
}

ScriptedReply LoopbackHttpServer::nextReply() {
    std::lock_guard lock(mutex_);
    if (replies_.empty())
        return ScriptedReply::withStatus(500, "no scripted reply");
    ScriptedReply reply = std::move(replies_.front());
    replies_.pop_front();
    return reply;
}

void LoopbackHttpServer::sendReply(int client, const ScriptedReply& reply, char* buffer,
                                   std::size_t bufferSize) {
    switch (reply.kind) {
        case ScriptedReply::Kind::respond:
            sendAll(client, statusHead(reply, reply.body.size()) + reply.body);
            break;
        case ScriptedReply::Kind::trickle: {
            if (!sendAll(client, statusHead(reply, reply.body.size())))
                return;
            // Rounds up, so there are never more pieces than asked for: 10 bytes in 4 pieces gives
            // a step of 3 and sends 3, 3, 3 and 1. Small bodies may need fewer pieces: 4 bytes in
            // 3 gives two sends of 2.
            const std::size_t step = (reply.body.size() + reply.pieces - 1) / reply.pieces;
            for (std::size_t at = 0; at < reply.body.size(); at += step) {
                if (at > 0) {
                    // Polling the stop pipe serves as the pause: 0 means the time ran out and the
                    // next piece is due, while a stop request ends the reply at once.
                    pollfd stop{stopPipe_[0], POLLIN, 0};
                    if (::poll(&stop, 1, static_cast<int>(reply.pause.count())) != 0)
                        return;
                }
                if (!sendAll(client, std::string_view(reply.body).substr(at, step)))
                    return;
            }
            break;
        }
        case ScriptedReply::Kind::stallMidBody:
            if (!sendAll(client, statusHead(reply, reply.body.size()) +
                                     reply.body.substr(0, reply.sentBeforeStall))) {
                return;
            }
            // Hold the connection until the client gives up or the server stops.
            while (waitReadable(client) && ::recv(client, buffer, bufferSize, 0) > 0) {
            }
            break;
        case ScriptedReply::Kind::closeWithoutResponse:
            break;
        case ScriptedReply::Kind::rawBytes:
            sendAll(client, reply.body);
            break;
    }
}

std::uint16_t unusedLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throwErrno("socket");
    sockaddr_in address = loopbackAddress(0);
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        const int saved = errno;
        ::close(fd);
        throw std::system_error(saved, std::generic_category(), "bind 127.0.0.1");
    }
    ::close(fd);
    return ntohs(address.sin_port);
}

}  // namespace vibeloom::test_support
