#pragma once
// Live audio from a sound card through the desktop's audio server: PulseAudio, or PipeWire
// through its PulseAudio server (pipewire-pulse), which every desktop running PipeWire has.
// Capture uses libpulse's simple API (one blocking stream); the device list (audio_devices.hpp)
// asks the server through the asynchronous API.
#include <string>

#include "audio_source.hpp"

namespace talvori {

// The rate a live capture asks for unless told otherwise.
inline constexpr double DEFAULT_CAPTURE_RATE = 48'000;

// The source label of the frames captured from device: "AUDIO:<device>", "AUDIO:default" for
// the server's default source.
std::string capture_label(const std::string& device);

// One capture stream: mono, 32-bit float, at the rate asked for (the server resamples).
class PulseCapture : public AudioSource {
  public:
    // device: a source's name as listed by list_audio_devices ("tl1.monitor"), or empty for
    // the server's default source. Throws AudioError (one line) when no server answers, the
    // device does not exist or the rate is not one the demodulator takes.
    PulseCapture(const std::string& device, double sample_rate);
    ~PulseCapture() override;
    PulseCapture(const PulseCapture&) = delete;
    PulseCapture& operator=(const PulseCapture&) = delete;

    double sample_rate() const override { return rate_; }
    // Blocks until out is full (the samples of out.size() / rate seconds). Throws AudioError
    // when the device or the server goes away.
    std::size_t read(std::span<float> out) override;

  private:
    std::string name_;  // the device, for messages
    double rate_;
    void* stream_ = nullptr;  // pa_simple*
};

}  // namespace talvori
