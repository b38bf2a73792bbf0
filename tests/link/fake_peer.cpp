/*
 * Provides loopback endpoints for link tests. FakePeer accepts connections one at a time on its
 * own thread, runs the script on each and counts the finished scripts for wait_for_scripts.
 * RefusingPort binds a port without listening on it, so connections to it are refused, and
 * SilentPort fills its listener's only backlog slot with its own connection. The free helpers
 * read, wait for a close, send or reset a connection, ending at a deadline or giving a boolean
 * result instead of throwing.
 */
#include "fake_peer.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <array>
#include <stdexcept>

namespace talvori::test {
namespace {

using Clock = std::chrono::steady_clock;

// A socket bound to 127.0.0.1 on an ephemeral port; returns the port.
int bind_loopback(TcpSocket& sock) {
    sock = TcpSocket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (sock.fd() < 0 || ::bind(sock.fd(), reinterpret_cast<sockaddr*>(&addr), len) != 0 ||
        ::getsockname(sock.fd(), reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        throw std::runtime_error("cannot bind a loopback port");
    }
    return ntohs(addr.sin_port);
}

}  // namespace

FakePeer::FakePeer(Script script) : script_(std::move(script)) {
    // The socket is bound and listening before the thread starts, so a client may connect as soon
    // as the constructor returns.
    port_ = bind_loopback(listener_);
    if (::listen(listener_.fd(), 4) != 0) throw std::runtime_error("cannot listen");
    thread_ = std::thread([this] { serve(); });
}

FakePeer::~FakePeer() {
    // Wakes the blocked accept.
    ::shutdown(listener_.fd(), SHUT_RDWR);
    // A script still running holds up the join, since the loop only sees the shutdown at its next
    // accept.
    thread_.join();
}

void FakePeer::serve() {
    for (;;) {
        const int fd = ::accept4(listener_.fd(), nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) return;
        {
            // conn leaves scope before the count rises, so a finished script's connection is no
            // longer held.
            TcpSocket conn(fd);
            script_(conn);
        }
        {
            std::lock_guard lock(mutex_);
            ++scripts_done_;
        }
        served_.notify_all();
    }
}

bool FakePeer::wait_for_scripts(int count, std::chrono::milliseconds deadline) {
    std::unique_lock lock(mutex_);
    return served_.wait_for(lock, deadline, [&] { return scripts_done_ >= count; });
}

RefusingPort::RefusingPort() {
    port_ = bind_loopback(bound_);
}

SilentPort::SilentPort() {
    port_ = bind_loopback(listener_);
    // A backlog of 0 holds one connection that nobody accepts; later SYNs are dropped.
    if (::listen(listener_.fd(), 0) != 0) throw std::runtime_error("cannot listen");
    queued_ = TcpSocket::connect_to("127.0.0.1", port_);
}

Bytes read_exactly(TcpSocket& conn, std::size_t n, std::chrono::milliseconds deadline) {
    const auto end = Clock::now() + deadline;
    // The short timeout lets the loop check the deadline at least every 100 ms. With n of 10 and a
    // peer that sends 4 bytes and closes, the result holds those 4 bytes.
    conn.set_receive_timeout(std::chrono::milliseconds(100));
    Bytes got(n);
    std::size_t have = 0;
    while (have < n && Clock::now() < end) {
        const Received r = conn.receive(std::span(got).subspan(have));
        if (r.kind == Received::Kind::data) have += r.size;
        if (r.kind == Received::Kind::end_of_stream || r.kind == Received::Kind::error) break;
    }
    got.resize(have);
    return got;
}

bool wait_for_close(TcpSocket& conn, std::chrono::milliseconds deadline) {
    const auto end = Clock::now() + deadline;
    // True on end of stream or error; data is discarded and timeouts go on waiting until the
    // deadline.
    conn.set_receive_timeout(std::chrono::milliseconds(100));
    std::array<std::uint8_t, 4096> sink;
    while (Clock::now() < end) {
        const Received r = conn.receive(sink);
        if (r.kind == Received::Kind::end_of_stream || r.kind == Received::Kind::error) return true;
    }
    return false;
}

bool try_send(TcpSocket& conn, ByteView data) {
    try {
        conn.send_all(data);
        return true;
    } catch (const std::runtime_error&) {
        return false;
    }
}

void reset(TcpSocket& conn) {
    // Lingering on with a zero time makes close drop unsent data and send a reset instead of a
    // normal close.
    const linger abort_on_close{1, 0};
    ::setsockopt(conn.fd(), SOL_SOCKET, SO_LINGER, &abort_on_close, sizeof abort_on_close);
    conn.close();
}

}  // namespace talvori::test
