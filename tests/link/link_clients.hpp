#pragma once
// The two link clients behind one signature, for tests that hold for both.
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "receiver_event.hpp"
#include "stop_signal.hpp"

namespace talvori::test {

using RunClient = std::function<void(int port, ReceiverCallback, std::shared_ptr<StopSignal>,
                                     bool auto_reconnect, std::string lang)>;

struct LinkClient {
    std::string proto;
    RunClient run;
    std::string connecting, connected;  // in English, {} for the port
    std::string reconnecting;           // in English
};

void PrintTo(const LinkClient& client, std::ostream* os);

extern const LinkClient AGWPE;
extern const LinkClient KISS;

// text with {} replaced by the port.
std::string with_port(const std::string& text, int port);

}  // namespace talvori::test
