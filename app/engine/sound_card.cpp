/*
 * Adapts the audio layer for the window: it turns the server's device list into name and
 * description pairs, checks a rate with the demodulator's own check, and builds a feed whose
 * opener makes a PulseCapture. Both queries catch AudioError and answer nullopt or false rather
 * than throwing.
 */
#include "sound_card.hpp"

#include "audio_devices.hpp"
#include "pulse_capture.hpp"

namespace talvori {

std::optional<std::vector<SoundCardDevice>> sound_card_devices(std::chrono::milliseconds timeout) {
    try {
        std::vector<SoundCardDevice> devices;
        for (AudioDevice& device : list_audio_devices(timeout))
            devices.push_back({std::move(device.name), std::move(device.description)});
        return devices;
    } catch (const AudioError&) {
        return std::nullopt;
    }
}

bool sound_card_rate_ok(double rate) {
    try {
        check_sample_rate(rate, "rate");
        return true;
    } catch (const AudioError&) {
        return false;
    }
}

AudioFeedSettings sound_card_feed(const std::string& device, double rate, bool auto_reconnect,
                                  std::string lang) {
    // The opener copies device and rate, so each open, including a reconnect, makes a fresh
    // capture after the caller's string is gone.
    return {.open = [device, rate]() -> std::unique_ptr<AudioSource> {
                return std::make_unique<PulseCapture>(device, rate);
            },
            .label = capture_label(device),
            .auto_reconnect = auto_reconnect,
            .lang = std::move(lang)};
}

}  // namespace talvori
