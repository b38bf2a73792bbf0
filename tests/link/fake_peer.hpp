#pragma once
// Scripted TCP peers on 127.0.0.1 ephemeral ports, inside the test process.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "tcp_socket.hpp"

namespace talvori::test {

// Listens on 127.0.0.1 and plays the script on every connection it accepts, one at a time, on
// its own thread. The connection is closed when the script returns.
class FakePeer {
  public:
    using Script = std::function<void(TcpSocket& conn)>;
    explicit FakePeer(Script script);
    ~FakePeer();
    FakePeer(const FakePeer&) = delete;
    FakePeer& operator=(const FakePeer&) = delete;

    int port() const { return port_; }
    // Waits until the script has run to its end on count connections; false after the deadline.
    bool wait_for_scripts(int count = 1,
                          std::chrono::milliseconds deadline = std::chrono::seconds(10));

  private:
    void serve();

    Script script_;
    std::mutex mutex_;
    std::condition_variable served_;
    int scripts_done_ = 0;
    TcpSocket listener_;
    int port_ = 0;
    std::thread thread_;
};

// A port of 127.0.0.1 that is bound but not listening: every connect to it is refused.
class RefusingPort {
  public:
    RefusingPort();
    int port() const { return port_; }

  private:
    TcpSocket bound_;
    int port_ = 0;
};

// A port of 127.0.0.1 whose listen queue is full: a connect to it neither succeeds nor fails, as
// with a host that never answers.
class SilentPort {
  public:
    SilentPort();
    int port() const { return port_; }

  private:
    TcpSocket listener_;
    TcpSocket queued_;  // fills the queue
    int port_ = 0;
};

// Reads exactly n bytes within the deadline; fewer when the peer closes or the deadline passes.
Bytes read_exactly(TcpSocket& conn, std::size_t n,
                   std::chrono::milliseconds deadline = std::chrono::seconds(10));
// Waits for the peer to close its side, dropping what it sends; false after the deadline.
bool wait_for_close(TcpSocket& conn, std::chrono::milliseconds deadline = std::chrono::seconds(10));
// Sends all of data; false when the peer has gone away (a hostile script outlives its client).
bool try_send(TcpSocket& conn, ByteView data);
// Closes with a reset instead of an orderly end of stream.
void reset(TcpSocket& conn);

}  // namespace talvori::test
