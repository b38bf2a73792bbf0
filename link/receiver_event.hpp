#pragma once
// What a link client reports to its user: connection changes, status lines and decoded frames.
// One type a kind, so that a kind and its payload can never disagree.
#include <functional>
#include <string>
#include <variant>

#include "frame_decoder.hpp"

namespace talvori {

// A line for the operator, in the language of the run.
struct StatusEvent {
    std::string line;
};

// The connection is up.
struct ConnectedEvent {
    std::string host;
    int port = 0;
    std::string proto;  // "AGWPE" or "KISS"
};

struct FrameEvent {
    DecodedFrame frame;
};

// A connection attempt has ended, whatever its outcome: every attempt ends with one. failed: a
// source that could not be read to its end (an audio pipe's read error), not a peer that left.
struct DisconnectedEvent {
    bool failed = false;
};

using ReceiverEvent = std::variant<StatusEvent, ConnectedEvent, FrameEvent, DisconnectedEvent>;

// One lambda a kind for std::visit on a ReceiverEvent.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// Called on the client's own thread. An exception thrown by it while connected ends the
// connection attempt with the client's error message.
using ReceiverCallback = std::function<void(ReceiverEvent)>;

}  // namespace talvori
