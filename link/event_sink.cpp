#include "link/event_sink.hpp"

#include <iostream>

namespace talvori {
namespace {

void print_line(const std::string& text) {
    std::cout << text << '\n' << std::flush;
}

}  // namespace

void EventSink::status(std::string line) const {
    if (!callback_) return print_line(line);
    callback_({"status", std::move(line)});
}

void EventSink::connected(std::string host, int port, std::string proto) const {
    if (callback_) callback_({"connected", ConnectedInfo{std::move(host), port, std::move(proto)}});
}

void EventSink::frame(DecodedFrame frame) const {
    if (!callback_) return print_line(frame.formatted_log);
    callback_({"frame", std::move(frame)});
}

void EventSink::disconnected() const {
    if (callback_) callback_({"disconnected", std::monostate{}});
}

}  // namespace talvori
