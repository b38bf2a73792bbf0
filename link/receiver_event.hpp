#pragma once
// What a link client reports to its user: connection changes, status lines and decoded frames.
#include <functional>
#include <string>
#include <variant>

#include "decoder/frame_decoder.hpp"

namespace talvori {

// Payload of a "connected" event.
struct ConnectedInfo {
    std::string host;
    int port = 0;
    std::string proto;  // "AGWPE" or "KISS"

    bool operator==(const ConnectedInfo&) const = default;
};

// kind "status": a status line; "connected": ConnectedInfo; "frame": DecodedFrame;
// "disconnected": no payload.
struct ReceiverEvent {
    std::string kind;
    std::variant<std::monostate, std::string, ConnectedInfo, DecodedFrame> payload;
};

// Called on the client's own thread. An exception thrown by it while connected ends the
// connection attempt with the client's error message.
using ReceiverCallback = std::function<void(ReceiverEvent)>;

}  // namespace talvori
