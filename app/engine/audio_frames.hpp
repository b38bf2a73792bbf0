#pragma once
// Audio through the built-in modem into receptions: every frame the demodulator finds, decoded
// as a link frame would be, with its source label, its time and the signal's quality. Shared by
// an audio file's batch and the live audio feed.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "audio_source.hpp"
#include "frame_decoder.hpp"
#include "g3ruh_demodulator.hpp"
#include "signal_monitor.hpp"

namespace talvori {

// Samples read from a source at a time.
inline constexpr std::size_t AUDIO_BLOCK = 4096;

// How a frame found in the audio is stamped.
struct AudioStamp {
    std::optional<RxTime> time;  // none: the clock, as a recording's unstamped frame
    TimeOrigin origin = TimeOrigin::manual;
};

// The reception of a frame the modem found, written over rec (its texts keep their room).
void audio_reception_into(DecodedFrame& rec, const DemodulatedFrame& found, std::string_view label,
                          const AudioStamp& stamp, std::string_view lang);

// A recording's stamp for a frame: start + end_sample / rate, recorded; without a start, none.
AudioStamp recorded_stamp(const std::optional<RxTime>& start, std::int64_t end_sample,
                          double sample_rate);

// Reads source to its end through a demodulator, a block at a time. found gets every frame as
// it is completed and returns false to end the read; each block read is counted to read_so_far
// (samples), which returns false to end it. A monitor, when given, sees every sample and frame.
// Throws AudioError as the source does.
void demodulate_source(AudioSource& source,
                       const std::function<bool(const DemodulatedFrame&)>& found,
                       const std::function<bool(std::int64_t read_so_far)>& read_so_far = {},
                       SignalMonitor* monitor = nullptr);

}  // namespace talvori
