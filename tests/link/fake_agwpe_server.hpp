#pragma once
// A scripted AGWPE server on 127.0.0.1 that serves any number of clients at once: it takes the
// login and the three requests, answers the port request, then sends a raw frame packet at the
// end of every frame period until the client goes away. Every connection is numbered from 1 and
// sends its frames on the radio port of that number, so each frame tells which connection it came
// from
// ("AGWPE-RAW:P3" is the third connection).
//
// The port is bound from the start but refuses connections until listen() is called.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "bytes.hpp"
#include "stop_signal.hpp"
#include "tcp_socket.hpp"

namespace talvori::test {

class FakeAgwpeServer {
  public:
    explicit FakeAgwpeServer(
        Bytes frame, std::chrono::milliseconds frame_period = std::chrono::milliseconds(50));
    ~FakeAgwpeServer();
    FakeAgwpeServer(const FakeAgwpeServer&) = delete;
    FakeAgwpeServer& operator=(const FakeAgwpeServer&) = delete;

    int port() const { return port_; }
    // Starts taking connections.
    void listen();
    // Closes every open connection; the server goes on listening.
    void drop_all();

    struct State {
        int accepted = 0;
        std::set<int> open;                  // numbers of the connections still open
        std::vector<std::string> passwords;  // of each login, in connection order
    };
    State state() const;
    // Waits until pred holds for the state; false after the deadline.
    bool wait_until(const std::function<bool(const State&)>& pred,
                    std::chrono::milliseconds deadline = std::chrono::seconds(10));

  private:
    void accept_loop();
    void serve(TcpSocket conn, int number);
    // Takes the login and the three requests and answers the port request; false when the
    // client goes away first.
    bool take_handshake(TcpSocket& conn);
    void stream_frames(TcpSocket& conn, std::uint8_t radio_port);
    void change(const std::function<void(State&)>& how);

    const Bytes frame_;
    const std::chrono::milliseconds frame_period_;
    TcpSocket listener_;
    int port_ = 0;
    StopSignal stop_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    State state_;
    std::vector<int> open_fds_;
    std::thread acceptor_;
    std::vector<std::thread> connections_;  // added by the acceptor only
};

}  // namespace talvori::test
