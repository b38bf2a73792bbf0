#include "tcp_socket.hpp"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>

#include "write_all.hpp"

namespace talvori {
namespace {

[[noreturn]] void throw_errno(int err) {
    throw std::runtime_error(std::strerror(err));
}

struct AddrInfoFree {
    void operator()(addrinfo* list) const { freeaddrinfo(list); }
};

std::unique_ptr<addrinfo, AddrInfoFree> resolve_ipv4(const std::string& host, int port) {
    if (port < 0 || port > 65535) throw std::runtime_error("port must be 0-65535");
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* list = nullptr;
    const int rc = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &list);
    if (rc == EAI_SYSTEM) throw_errno(errno);
    if (rc != 0) throw std::runtime_error(gai_strerror(rc));
    return std::unique_ptr<addrinfo, AddrInfoFree>(list);
}

// Waits until fd has one of events, the stop is set or the time-out passes (negative: no
// limit). Returns whether fd is ready, stop or not: what has already arrived is taken.
bool wait_ready(int fd, short events, const StopSignal* stop, std::chrono::milliseconds timeout) {
    pollfd fds[2] = {{fd, events, 0}, {stop ? stop->fd() : -1, POLLIN, 0}};
    return ::poll(fds, stop ? 2 : 1, static_cast<int>(timeout.count())) > 0 && fds[0].revents != 0;
}

void make_blocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) throw_errno(errno);
}

}  // namespace

TcpSocket::TcpSocket(TcpSocket&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      receive_timeout_(other.receive_timeout_),
      reset_seen_(std::exchange(other.reset_seen_, false)) {}

TcpSocket& TcpSocket::operator=(TcpSocket&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
        receive_timeout_ = other.receive_timeout_;
        reset_seen_ = std::exchange(other.reset_seen_, false);
    }
    return *this;
}

TcpSocket TcpSocket::connect_to(const std::string& host, int port, const StopSignal* stop,
                                std::chrono::milliseconds timeout) {
    const auto addr = resolve_ipv4(host, port);
    TcpSocket sock(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (sock.fd_ < 0) throw_errno(errno);
    int err = 0;
    if (::connect(sock.fd_, addr->ai_addr, addr->ai_addrlen) != 0) {
        err = errno;
        if (err == EINPROGRESS) {
            const auto end = std::chrono::steady_clock::now() + timeout;
            // A connect that has completed reports its outcome even after a stop; only the
            // wait for one still under way is cut short.
            for (;;) {
                const auto left = std::chrono::ceil<std::chrono::milliseconds>(
                    end - std::chrono::steady_clock::now());
                if (wait_ready(sock.fd_, POLLOUT, stop, std::max(left, {}))) break;
                if (is_stopped(stop)) throw std::runtime_error("stopped");
                if (left.count() <= 0) throw_errno(ETIMEDOUT);
            }
            socklen_t len = sizeof err;
            if (::getsockopt(sock.fd_, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
        }
    }
    // A reset is only possible once connected: a peer that accepted and reset at once. The
    // connection is made; its first receive reports the reset, as it would have found it.
    if (err == ECONNRESET) {
        sock.reset_seen_ = true;
        err = 0;
    }
    if (err == ECONNREFUSED) throw ConnectionRefused(std::strerror(err));
    if (err != 0) throw_errno(err);
    // Sends block as before; receives wait in poll().
    make_blocking(sock.fd_);
    return sock;
}

Received TcpSocket::receive(std::span<std::uint8_t> into, const StopSignal* stop) {
    if (std::exchange(reset_seen_, false)) return {Received::Kind::error};
    if (!wait_ready(fd_, POLLIN, stop, receive_timeout_)) return {Received::Kind::timeout};
    const ssize_t n = ::recv(fd_, into.data(), into.size(), 0);
    if (n > 0) return {Received::Kind::data, static_cast<std::size_t>(n)};
    if (n == 0) return {Received::Kind::end_of_stream};
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return {Received::Kind::timeout};
    return {Received::Kind::error};
}

void TcpSocket::send_all(ByteView data) {
    // MSG_NOSIGNAL: a peer that has gone away gives EPIPE here instead of killing the process.
    const int err = write_all(data.data(), data.size(), [this](const void* p, std::size_t n) {
        return ::send(fd_, p, n, MSG_NOSIGNAL);
    });
    if (err != 0) throw_errno(err);
}

void TcpSocket::close() noexcept {
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

}  // namespace talvori
