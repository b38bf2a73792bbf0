#pragma once
// A connected IPv4 TCP stream socket, closed when it goes out of scope.
#include <chrono>
#include <span>
#include <stdexcept>
#include <string>

#include "decoder/bytes.hpp"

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

class TcpSocket {
  public:
    TcpSocket() = default;
    explicit TcpSocket(int fd) : fd_(fd) {}
    TcpSocket(TcpSocket&& other) noexcept;
    TcpSocket& operator=(TcpSocket&& other) noexcept;
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;
    ~TcpSocket() { close(); }

    // Resolves host as IPv4 and connects to its first address; blocks as long as the system's
    // connect attempt. Throws ConnectionRefused, or std::runtime_error with the system's
    // description of any other failure (an unknown host, a port outside 0 to 65535).
    static TcpSocket connect_to(const std::string& host, int port);

    void set_receive_timeout(std::chrono::milliseconds timeout);
    // Receives at most into.size() bytes; an interrupted call counts as a time-out.
    Received receive(std::span<std::uint8_t> into);
    // Writes all of data; throws std::runtime_error when the connection fails.
    void send_all(ByteView data);
    void close() noexcept;
    int fd() const { return fd_; }

  private:
    int fd_ = -1;
};

}  // namespace talvori
