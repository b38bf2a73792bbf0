#pragma once
// Where a link client's events go: one typed event a report, to the client's callback.
#include <string>

#include "receiver_event.hpp"

namespace talvori {

class EventSink {
  public:
    explicit EventSink(ReceiverCallback callback) : callback_(std::move(callback)) {}

    void status(std::string line) const;
    void connected(std::string host, int port, std::string proto) const;
    void frame(DecodedFrame frame) const;
    void disconnected() const;

  private:
    ReceiverCallback callback_;
};

}  // namespace talvori
