/*
 * Wraps each kind of link news in its own event type and hands it to the one callback, moving the
 * strings and the frame in rather than copying them.
 */
#include "event_sink.hpp"

namespace talvori {

void EventSink::status(std::string line) const {
    callback_(StatusEvent{std::move(line)});
}

void EventSink::connected(std::string host, int port, std::string proto) const {
    callback_(ConnectedEvent{std::move(host), port, std::move(proto)});
}

void EventSink::frame(DecodedFrame frame) const {
    callback_(FrameEvent{std::move(frame)});
}

void EventSink::disconnected() const {
    callback_(DisconnectedEvent{});
}

}  // namespace talvori
