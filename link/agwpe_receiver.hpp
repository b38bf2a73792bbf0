#pragma once
// AGWPE client of the sound modem: logs in, asks for the port list, raw frames ('k') and
// monitoring ('m'), decodes every frame packet and reconnects 5 s after the connection ends.
#include <memory>
#include <optional>
#include <string>

#include "agwpe_packet.hpp"
#include "receiver_event.hpp"
#include "stop_signal.hpp"
#include "tcp_socket.hpp"

namespace talvori {

// Reads exactly one packet with a 1 s receive time-out, testing the stop signal before every
// receive. No packet at the end of the stream, on a receive error or once stopped. Throws
// std::length_error when the header announces more than AGWPE_MAX_DATA_LEN bytes.
std::optional<AgwpePacket> _agwpe_recv_packet(TcpSocket& sock,
                                              const StopSignal* stop_event = nullptr);

// The login password when none is given.
inline constexpr const char* DEFAULT_AGWPE_PASSWORD = "WQX";

// Runs until an attempt ends with auto_reconnect off or the stop signal set; never throws.
// Every event goes to callback.
void run_agwpe_receiver(std::string host, int port, ReceiverCallback callback,
                        std::shared_ptr<StopSignal> stop_event = nullptr,
                        bool auto_reconnect = true, std::string lang = "en",
                        std::string login_password = DEFAULT_AGWPE_PASSWORD);

}  // namespace talvori
