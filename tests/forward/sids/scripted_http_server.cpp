/*
 * Runs the scripted exchange over loopback TCP. The constructor binds a free port, and open()
 * starts listening and an acceptor thread. Each accepted connection then gets its own thread,
 * which loops: read a request, record it under mutex_, ask the script for a Reply, write it back.
 * Bytes read past one request stay in that connection's buffer for the next one. Waiting threads
 * poll every WAKE_MS, so the destructor's stopping_ flag reaches all of them. changed_ is notified
 * after each recorded request and each closed held connection, which is what the two wait_for
 * methods block on.
 */
#include "scripted_http_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <stdexcept>

namespace talvori::test {
namespace {

constexpr int WAKE_MS = 20;  // how often a waiting connection looks at the stop flag

std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Decodes form text: '+' becomes a space and %XY becomes the byte with hex value XY, so "a%26b+c"
// gives "a&b c". A '%' without two characters after it is kept as it is.
std::string percent_decode(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Only the statuses the tests use get their phrase; any other, such as 404, goes out as "404
// Status" with the code itself unchanged.
const char* reason_phrase(int status) {
    switch (status) {
        case 201:
            return "Created";
        case 400:
            return "Bad Request";
        case 408:
            return "Request Timeout";
        case 429:
            return "Too Many Requests";
        case 500:
            return "Internal Server Error";
        case 503:
            return "Service Unavailable";
        default:
            return "Status";
    }
}

// Loops because send may write only part of the text. MSG_NOSIGNAL turns a write to a closed peer
// into an error instead of a SIGPIPE for the test process.
bool send_text(int fd, const std::string& text) {
    std::size_t sent = 0;
    while (sent < text.size()) {
        const ssize_t n = ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

// Splits on '&' and then on the first '=': "a=1&b=x%3Dy&c" gives (a,1), (b,x=y), (c,""). An empty
// body gives no fields, and a trailing '&' adds an empty name with an empty value.
std::vector<std::pair<std::string, std::string>> SeenRequest::form() const {
    std::vector<std::pair<std::string, std::string>> fields;
    std::size_t start = 0;
    while (start <= body.size() && !body.empty()) {
        std::size_t end = body.find('&', start);
        if (end == std::string::npos) end = body.size();
        const std::string_view pair(body.data() + start, end - start);
        const std::size_t eq = pair.find('=');
        fields.emplace_back(
            percent_decode(pair.substr(0, eq)),
            eq == std::string_view::npos ? "" : percent_decode(pair.substr(eq + 1)));
        start = end + 1;
    }
    return fields;
}

ScriptedHttpServer::ScriptedHttpServer(Script script, bool open_now) : script_(std::move(script)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), len) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        throw std::runtime_error("cannot bind a loopback port");
    }
    port_ = ntohs(addr.sin_port);
    if (open_now) open();
}

// After stopping_ is set, shutdown makes accept4 return, so the acceptor ends. It is joined before
// threads_ is walked, so no thread is added during the walk; connection threads see the flag
// within WAKE_MS.
ScriptedHttpServer::~ScriptedHttpServer() {
    stopping_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    if (acceptor_.joinable()) acceptor_.join();
    for (std::thread& t : threads_) t.join();
    ::close(listener_);
}

void ScriptedHttpServer::open() {
    // A bound socket that does not listen refuses every connect; listen() opens it.
    if (::listen(listener_, 16) != 0) throw std::runtime_error("cannot listen");
    acceptor_ = std::thread([this] { accept_loop(); });
}

std::string ScriptedHttpServer::url() const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/api/telemetry/";
}

void ScriptedHttpServer::accept_loop() {
    for (;;) {
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0 || stopping_) {
            if (fd >= 0) ::close(fd);
            return;
        }
        // Numbers start at 1 in accept order and are copied into every SeenRequest of that
        // connection.
        const int connection = ++connections_;
        std::lock_guard lock(mutex_);
        threads_.emplace_back([this, fd, connection] { serve(fd, connection); });
    }
}

// Waits for bytes or the end of the connection, looking at the stop flag now and then; false
// when the server stops first.
static bool wait_readable(int fd, const std::atomic<bool>& stopping) {
    // poll also reports hang-up or error, after which the caller's recv returns 0 or -1 and the
    // connection ends.
    pollfd p{.fd = fd, .events = POLLIN, .revents = 0};
    while (!stopping) {
        if (::poll(&p, 1, WAKE_MS) > 0) return true;
    }
    return false;
}

// Reads up to the blank line, parses the request line and headers, then reads Content-Length bytes
// of body. For "POST /x HTTP/1.1\r\nContent-Length: 3\r\n\r\na=1b" this gives POST, /x, body
// "a=1", and "b" stays in buffer for the next request.
bool ScriptedHttpServer::read_request(int fd, std::string& buffer, SeenRequest& request) {
    std::array<char, 4096> chunk;
    std::size_t head_end;
    while ((head_end = buffer.find("\r\n\r\n")) == std::string::npos) {
        if (!wait_readable(fd, stopping_)) return false;
        const ssize_t n = ::recv(fd, chunk.data(), chunk.size(), 0);
        if (n <= 0) return false;
        buffer.append(chunk.data(), static_cast<std::size_t>(n));
    }
    const std::string head = buffer.substr(0, head_end);
    std::size_t line_end = head.find("\r\n");
    const std::string first = head.substr(0, line_end);
    const std::size_t sp1 = first.find(' ');
    const std::size_t sp2 = first.find(' ', sp1 + 1);
    request.method = first.substr(0, sp1);
    request.target = first.substr(sp1 + 1, sp2 - sp1 - 1);
    // Names are lower-cased, leading spaces are cut from values, lines without a colon are
    // skipped, and a repeated header keeps its last value.
    while (line_end != std::string::npos && line_end < head.size()) {
        const std::size_t next = head.find("\r\n", line_end + 2);
        const std::string line = head.substr(line_end + 2, next - line_end - 2);
        const std::size_t colon = line.find(':');
        if (colon != std::string::npos) {
            std::string value = line.substr(colon + 1);
            value.erase(0, value.find_first_not_of(' '));
            request.headers[lower(line.substr(0, colon))] = value;
        }
        line_end = next;
    }
    const auto length_it = request.headers.find("content-length");
    const std::size_t length =
        length_it == request.headers.end() ? 0 : std::stoul(length_it->second);
    buffer.erase(0, head_end + 4);
    while (buffer.size() < length) {
        if (!wait_readable(fd, stopping_)) return false;
        const ssize_t n = ::recv(fd, chunk.data(), chunk.size(), 0);
        if (n <= 0) return false;
        buffer.append(chunk.data(), static_cast<std::size_t>(n));
    }
    request.body = buffer.substr(0, length);
    buffer.erase(0, length);
    return true;
}

// Discards what the client still sends and counts the connection only when recv ends it; a stop
// ends the wait uncounted.
void ScriptedHttpServer::hold(int fd) {
    std::array<char, 256> drop;
    while (wait_readable(fd, stopping_)) {
        if (::recv(fd, drop.data(), drop.size(), 0) <= 0) {
            {
                std::lock_guard lock(mutex_);
                ++hangs_closed_;
            }
            changed_.notify_all();
            return;
        }
    }
}

void ScriptedHttpServer::serve(int fd, int connection) {
    std::string buffer;
    for (;;) {
        SeenRequest request;
        request.connection = connection;
        if (!read_request(fd, buffer, request)) break;
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(request);
        }
        changed_.notify_all();
        const Reply reply = script_(request);
        if (reply.hang) {
            hold(fd);
            break;
        }
        std::string text =
            "HTTP/1.1 " + std::to_string(reply.status) + " " + reason_phrase(reply.status) + "\r\n";
        for (const auto& [name, value] : reply.headers) text += name + ": " + value + "\r\n";
        // Content-Length always comes from the body, so the client can find the response's end and
        // reuse the connection for the loop's next request.
        text += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n\r\n" + reply.body;
        if (!send_text(fd, text)) break;
    }
    ::close(fd);
}

std::vector<SeenRequest> ScriptedHttpServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::size_t ScriptedHttpServer::request_count() const {
    std::lock_guard lock(mutex_);
    return requests_.size();
}

// The predicate is checked first and after every notify, under mutex_, so requests already
// recorded count at once.
bool ScriptedHttpServer::wait_for_requests(std::size_t count,
                                           std::chrono::milliseconds deadline) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, deadline, [&] { return requests_.size() >= count; });
}

bool ScriptedHttpServer::wait_for_hang_closed(std::chrono::milliseconds deadline) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, deadline, [&] { return hangs_closed_ > 0; });
}

}  // namespace talvori::test
