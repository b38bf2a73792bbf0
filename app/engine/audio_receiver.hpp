#pragma once
// A live audio source (a sound card, a pipe) through the built-in modem, run as a link client
// is: on the live feed's worker thread, its frames and status lines handed over as the client's
// events. A source that fails (a device unplugged mid-pass) gives one status line and is opened
// again after the same pause as a TCP link, unless reconnection is off; a source that ends (a
// pipe closed) ends the worker.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "audio_source.hpp"
#include "backoff.hpp"
#include "receiver_event.hpp"
#include "reconnect_loop.hpp"
#include "signal_monitor.hpp"
#include "stop_signal.hpp"

namespace talvori {

// Opens the source anew for each attempt; throws AudioError when it cannot.
using AudioSourceFactory = std::function<std::unique_ptr<AudioSource>()>;

// The proto of an audio source's ConnectedEvent.
inline constexpr std::string_view AUDIO_PROTO = "AUDIO";

struct AudioFeedSettings {
    AudioSourceFactory open{};
    std::string label{};  // the frames' source label, "AUDIO:<device>"
    bool auto_reconnect = true;
    std::string lang = "en";
    MsClock clock = system_now_ms;  // stamps each frame when it is found
    std::chrono::milliseconds reconnect_pause = RECONNECT_PAUSE;
    SignalMonitor* monitor = nullptr;  // sees the audio and its frames; outlives the worker
};

// Runs attempts until the source ends, fails with reconnection off, or stop is set. Every
// attempt begins with a status line and ends with one DisconnectedEvent; a source that opened
// gives a ConnectedEvent (proto "AUDIO", host the label). A source's read must return now and
// then (a block's worth of audio) for a stop to be seen.
void run_audio_receiver(const AudioFeedSettings& settings, const ReceiverCallback& put,
                        const StopSignal& stop);

}  // namespace talvori
