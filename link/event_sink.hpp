#pragma once
// Where a link client's events go: to the callback, or without one to standard output.
#include <string>

#include "link/receiver_event.hpp"

namespace talvori {

class EventSink {
  public:
    explicit EventSink(ReceiverCallback callback) : callback_(std::move(callback)) {}

    // Without a callback, status lines and frame reports are printed and flushed at once, so
    // that a pipe or a file has every line even when the process is interrupted.
    void status(std::string line) const;
    void connected(std::string host, int port, std::string proto) const;
    void frame(DecodedFrame frame) const;
    void disconnected() const;

  private:
    ReceiverCallback callback_;
};

}  // namespace talvori
