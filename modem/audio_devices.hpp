#pragma once
// The capture devices the audio server offers: sound card inputs and the monitors of its outputs
// (what a sink plays, for example a software receiver's audio), asked through libpulse's
// asynchronous API, which PipeWire's PulseAudio server answers as well.
#include <chrono>
#include <string>
#include <vector>

namespace talvori {

struct AudioDevice {
    std::string name;         // what PulseCapture takes: "alsa_input.usb-...", "tl1.monitor"
    std::string description;  // the server's human-readable name
    int default_rate = 0;     // the device's own sample rate, Hz
    bool monitor = false;     // the monitor of an output rather than an input
};

// Every capture device, in the server's order. Throws AudioError (one line) when no audio
// server answers within timeout.
std::vector<AudioDevice> list_audio_devices(
    std::chrono::milliseconds timeout = std::chrono::seconds(5));

}  // namespace talvori
