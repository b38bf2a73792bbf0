#pragma once
// A connected IPv4 TCP stream socket, closed when it goes out of scope. Its waits (connect,
// receive) also watch a stop signal, so a stop never waits for the network.
#include <chrono>
#include <span>
#include <stdexcept>
#include <string>

#include "bytes.hpp"
#include "stop_signal.hpp"

namespace talvori {

// Nobody listens at the address: the peer answered the connect with a reset.
class ConnectionRefused : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Outcome of one receive.
struct Received {
    enum class Kind { data, end_of_stream, timeout, error };
    Kind kind;
    std::size_t size = 0;  // bytes received, for Kind::data
};

// How long a connect may take before the attempt fails as timed out.
inline constexpr std::chrono::milliseconds CONNECT_TIMEOUT{10000};

class TcpSocket {
  public:
    TcpSocket() = default;
    explicit TcpSocket(int fd) : fd_(fd) {}
    TcpSocket(TcpSocket&& other) noexcept;
    TcpSocket& operator=(TcpSocket&& other) noexcept;
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;
    ~TcpSocket() { close(); }

    // Resolves host as IPv4 and connects to its first address. The connect waits at most
    // timeout, and ends at once when stop is set. Throws ConnectionRefused, or
    // std::runtime_error with the system's description of any other failure (an unknown host,
    // a port outside 0 to 65535, "Connection timed out", or the stop).
    static TcpSocket connect_to(const std::string& host, int port, const StopSignal* stop = nullptr,
                                std::chrono::milliseconds timeout = CONNECT_TIMEOUT);

    // How long one receive waits for data; without one it waits for ever.
    void set_receive_timeout(std::chrono::milliseconds timeout) { receive_timeout_ = timeout; }
    // Receives at most into.size() bytes. Waiting ends early, as a time-out, when stop is set;
    // an interrupted call counts as a time-out as well.
    Received receive(std::span<std::uint8_t> into, const StopSignal* stop = nullptr);
    // Writes all of data; throws std::runtime_error when the connection fails.
    void send_all(ByteView data);
    void close() noexcept;
    int fd() const { return fd_; }

  private:
    int fd_ = -1;
    std::chrono::milliseconds receive_timeout_{-1};
    bool reset_seen_ = false;  // reset by the peer before the connect was seen to complete
};

}  // namespace talvori
