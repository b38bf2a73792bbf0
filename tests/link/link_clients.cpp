#include "link_clients.hpp"

#include <fmt/format.h>

#include "agwpe_receiver.hpp"
#include "kiss_receiver.hpp"

namespace talvori::test {

// Lets gtest show a parameter by its protocol name.
void PrintTo(const LinkClient& client, std::ostream* os) {
    *os << client.proto;
}

const LinkClient AGWPE = {
    "AGWPE",
    [](int port, ReceiverCallback callback, std::shared_ptr<StopSignal> stop, bool reconnect,
       std::string lang) {
        run_agwpe_receiver("127.0.0.1", port, callback, stop, reconnect, lang);
    },
    "[*] Connecting to SoundModem AGWPE at 127.0.0.1:{} ...",
    "[+] Connected to SoundModem AGWPE (127.0.0.1:{})! Awaiting satellite...",
    "[*] Reconnecting to SoundModem in 5 seconds... (click Disconnect to cancel)",
};
const LinkClient KISS = {
    "KISS",
    [](int port, ReceiverCallback callback, std::shared_ptr<StopSignal> stop, bool reconnect,
       std::string lang) { run_kiss_receiver("127.0.0.1", port, callback, stop, reconnect, lang); },
    "[*] Connecting to KISS TCP server at 127.0.0.1:{} ...",
    "[+] Connected to KISS TCP (127.0.0.1:{})! Awaiting frames...",
    "[*] Reconnecting in 5 seconds...",
};

// fmt::runtime is needed because the template is only known at run time; a text whose braces are
// not a valid format makes fmt throw fmt::format_error.
std::string with_port(const std::string& text, int port) {
    return fmt::format(fmt::runtime(text), port);
}

}  // namespace talvori::test
