#include "link/tcp_socket.hpp"

#include <netdb.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>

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

}  // namespace

TcpSocket::TcpSocket(TcpSocket&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

TcpSocket& TcpSocket::operator=(TcpSocket&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

TcpSocket TcpSocket::connect_to(const std::string& host, int port) {
    const auto addr = resolve_ipv4(host, port);
    TcpSocket sock(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (sock.fd_ < 0) throw_errno(errno);
    if (::connect(sock.fd_, addr->ai_addr, addr->ai_addrlen) != 0) {
        const int err = errno;
        if (err == ECONNREFUSED) throw ConnectionRefused(std::strerror(err));
        throw_errno(err);
    }
    return sock;
}

void TcpSocket::set_receive_timeout(std::chrono::milliseconds timeout) {
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(timeout.count() / 1000);
    tv.tv_usec = static_cast<suseconds_t>(timeout.count() % 1000 * 1000);
    if (::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) != 0) throw_errno(errno);
}

Received TcpSocket::receive(std::span<std::uint8_t> into) {
    const ssize_t n = ::recv(fd_, into.data(), into.size(), 0);
    if (n > 0) return {Received::Kind::data, static_cast<std::size_t>(n)};
    if (n == 0) return {Received::Kind::end_of_stream};
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return {Received::Kind::timeout};
    return {Received::Kind::error};
}

void TcpSocket::send_all(ByteView data) {
    while (!data.empty()) {
        // MSG_NOSIGNAL: a peer that has gone away gives EPIPE here instead of killing the process.
        const ssize_t n = ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw_errno(errno);
        }
        data = data.subspan(static_cast<std::size_t>(n));
    }
}

void TcpSocket::close() noexcept {
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

}  // namespace talvori
