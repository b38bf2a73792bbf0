/*
 * Implements the scripted AGWPE server: the constructor binds a loopback port, listen starts one
 * acceptor thread, and the acceptor starts one thread per connection that runs the handshake and
 * then the frame stream. Connection numbers, the open set and the login passwords live in State
 * and change only through change, so that every update wakes wait_until. open_fds_, under the same
 * mutex, lets drop_all shut down live sockets from another thread. The destructor sets the stop
 * signal and shuts down the listener to end the accept, then drops every connection so that each
 * serving thread leaves its receive and can be joined.
 */
#include "fake_agwpe_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <stdexcept>

#include "agwpe_packet.hpp"
#include "agwpe_receiver.hpp"
#include "link_test_helpers.hpp"

namespace talvori::test {
namespace {

Bytes packet(char kind, std::uint8_t radio_port, const Bytes& data) {
    // Both call signs are empty, and the length field is the size of data.
    const AgwpeHeaderBytes h =
        _agwpe_header(radio_port, kind, "", "", static_cast<std::uint32_t>(data.size()));
    return cat({Bytes(h.begin(), h.end()), data});
}

// The password of a login packet: the data is the client name, NUL, the password, NUL.
std::string login_password(const Bytes& data) {
    // No NUL gives an empty password, and a single NUL makes the password run to the end of the
    // data; "client\0secret\0" gives "secret".
    const auto first_nul = std::find(data.begin(), data.end(), 0);
    if (first_nul == data.end()) return {};
    return std::string(first_nul + 1, std::find(first_nul + 1, data.end(), 0));
}

}  // namespace

FakeAgwpeServer::FakeAgwpeServer(Bytes frame, std::chrono::milliseconds frame_period)
    : frame_(std::move(frame)), frame_period_(frame_period) {
    listener_ = TcpSocket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const int reuse = 1;
    ::setsockopt(listener_.fd(), SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    // The port is left at zero so that the kernel picks one, and getsockname then reads the chosen
    // port back.
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (listener_.fd() < 0 ||
        ::bind(listener_.fd(), reinterpret_cast<sockaddr*>(&addr), len) != 0 ||
        ::getsockname(listener_.fd(), reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        throw std::runtime_error("cannot bind a loopback port");
    }
    port_ = ntohs(addr.sin_port);
}

FakeAgwpeServer::~FakeAgwpeServer() {
    stop_.set();
    ::shutdown(listener_.fd(), SHUT_RDWR);  // wakes the blocked accept
    // The acceptor is joined before connections_ is walked, since only the acceptor appends to
    // that vector.
    if (acceptor_.joinable()) acceptor_.join();
    drop_all();
    for (std::thread& t : connections_) t.join();
}

void FakeAgwpeServer::listen() {
    if (::listen(listener_.fd(), 16) != 0) throw std::runtime_error("cannot listen");
    acceptor_ = std::thread([this] { accept_loop(); });
}

void FakeAgwpeServer::drop_all() {
    std::lock_guard lock(mutex_);
    for (const int fd : open_fds_) ::shutdown(fd, SHUT_RDWR);
}

void FakeAgwpeServer::accept_loop() {
    for (int number = 1;; ++number) {
        TcpSocket conn(::accept4(listener_.fd(), nullptr, nullptr, SOCK_CLOEXEC));
        // A stop set while accept was blocked ends the loop even when accept returned a
        // connection.
        if (conn.fd() < 0 || stop_.is_set()) return;
        {
            std::lock_guard lock(mutex_);
            // The descriptor is listed before its thread starts, so drop_all can reach it at once.
            open_fds_.push_back(conn.fd());
        }
        change([&](State& s) {
            s.accepted = number;
            s.open.insert(number);
        });
        // The socket is moved into the thread's argument, so from here the serving thread owns it.
        connections_.emplace_back([this, number](TcpSocket c) { serve(std::move(c), number); },
                                  std::move(conn));
    }
}

void FakeAgwpeServer::serve(TcpSocket conn, int number) {
    try {
        // The connection number is cast to one byte to serve as the radio port, so connection 256
        // would send on port 0.
        if (take_handshake(conn)) stream_frames(conn, static_cast<std::uint8_t>(number));
    } catch (const std::exception&) {
        // The client went away in the middle of a send.
    }
    {
        // drop_all never shuts down a descriptor number that has been closed and reused.
        std::lock_guard lock(mutex_);
        open_fds_.erase(std::find(open_fds_.begin(), open_fds_.end(), conn.fd()));
        conn.close();
    }
    // The open set loses this number only after the socket is closed, so a waiter that sees it
    // gone knows the connection is shut.
    change([&](State& s) { s.open.erase(number); });
}

bool FakeAgwpeServer::take_handshake(TcpSocket& conn) {
    // Exactly four packets are read, for the login and the three requests; their order is not
    // checked, and only 'P' and 'G' are acted on.
    for (int request = 0; request < 4; ++request) {
        const auto p = _agwpe_recv_packet(conn, &stop_);
        if (!p) return false;
        if (p->kind == 'P')
            change([&](State& s) { s.passwords.push_back(login_password(p->data)); });
        if (p->kind == 'G') {
            const std::string ports = "1;Port1 Fake modem;";
            Bytes text(ports.begin(), ports.end());
            text.push_back(0);  // the port list is NUL-terminated
            conn.send_all(packet('G', 0, text));
        }
    }
    return true;
}

void FakeAgwpeServer::stream_frames(TcpSocket& conn, std::uint8_t radio_port) {
    // The receive timeout is the frame period, so each receive that times out paces one frame.
    conn.set_receive_timeout(frame_period_);
    std::uint8_t sink[256];
    while (!stop_.is_set()) {
        // Waits one period, ending early when the client closes or the server drops it.
        const Received r = conn.receive(sink);
        // Incoming bytes go into sink unread; a timeout or data alike leads on to a send.
        if (r.kind == Received::Kind::end_of_stream || r.kind == Received::Kind::error) return;
        if (!frame_.empty()) {
            // The 'K' data is the radio port byte and then the frame: connection 2 with frame AB
            // CD sends 02 AB CD.
            Bytes data{radio_port};
            data.insert(data.end(), frame_.begin(), frame_.end());
            conn.send_all(packet('K', radio_port, data));
        }
    }
}

void FakeAgwpeServer::change(const std::function<void(State&)>& how) {
    {
        std::lock_guard lock(mutex_);
        how(state_);
    }
    changed_.notify_all();
}

FakeAgwpeServer::State FakeAgwpeServer::state() const {
    std::lock_guard lock(mutex_);
    return state_;
}

bool FakeAgwpeServer::wait_until(const std::function<bool(const State&)>& pred,
                                 std::chrono::milliseconds deadline) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, deadline, [&] { return pred(state_); });
}

}  // namespace talvori::test
