#pragma once
// KISS TCP client of the sound modem: cuts the byte stream into frames at FEND, decodes every
// frame and reconnects 5 s after the connection ends. No login, no handshake.
#include <cstddef>
#include <memory>
#include <string>

#include "receiver_event.hpp"
#include "stop_signal.hpp"

namespace talvori {

// The most bytes an unfinished frame may hold, its opening FEND included, before it is dropped.
inline constexpr std::size_t KISS_MAX_BUFFER = 1024 * 1024;

// Runs until an attempt ends with auto_reconnect off or the stop signal set; never throws.
// Every event goes to callback.
void run_kiss_receiver(std::string host, int port, ReceiverCallback callback,
                       std::shared_ptr<StopSignal> stop_event = nullptr, bool auto_reconnect = true,
                       std::string lang = "en");

}  // namespace talvori
