#pragma once
// The sound card as the window offers it: the capture devices the audio server lists, and the
// live feed that listens to one of them through the built-in modem.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "audio_receiver.hpp"

namespace talvori {

struct SoundCardDevice {
    std::string name;         // what the feed takes: "alsa_input.usb-...", "tl1.monitor"
    std::string description;  // the server's human-readable name
};

// The capture devices in the server's order; nullopt when no audio server answers within timeout.
std::optional<std::vector<SoundCardDevice>> sound_card_devices(
    std::chrono::milliseconds timeout = std::chrono::seconds(2));

// Whether the demodulator takes rate (Hz).
bool sound_card_rate_ok(double rate);

// A feed that captures device (empty: the server's default source) at rate through the audio
// server, its frames labelled capture_label(device).
AudioFeedSettings sound_card_feed(const std::string& device, double rate, bool auto_reconnect,
                                  std::string lang);

}  // namespace talvori
