/*
 * Links audio sources to the G3RUH demodulator and turns each frame it finds into a stamped
 * reception. demodulate_source pulls blocks and hands frames on one at a time. recorded_stamp
 * derives a frame's time from a recording's start, and audio_reception_into writes the decoded
 * frame over a reused record.
 */
#include "audio_frames.hpp"

#include <cmath>

namespace talvori {

void audio_reception_into(DecodedFrame& rec, const DemodulatedFrame& found, std::string_view label,
                          const AudioStamp& stamp, std::string_view lang) {
    parse_talvori_frame_into(rec, found.frame, label, stamp.time, lang);
    rec.time_origin = stamp.origin;
    rec.quality = found.quality;
}

AudioStamp recorded_stamp(const std::optional<RxTime>& start, std::int64_t end_sample,
                          double sample_rate) {
    // Without a start, the stamp is the default: no time and manual origin.
    if (!start) return {};
    // The frame's end sample sets its time, rounded to the millisecond: sample 48000 at 48000 Hz
    // is 1000 ms after the start.
    const auto offset = std::chrono::milliseconds(
        std::llround(static_cast<double>(end_sample) * 1000.0 / sample_rate));
    return {*start + offset, TimeOrigin::recorded};
}

void demodulate_source(AudioSource& source,
                       const std::function<bool(const DemodulatedFrame&)>& found,
                       const std::function<bool(std::int64_t read_so_far)>& read_so_far,
                       SignalMonitor* monitor) {
    G3ruhDemodulator demod(source.sample_rate());
    std::vector<float> block(AUDIO_BLOCK);
    std::vector<DemodulatedFrame> frames;
    std::int64_t read = 0;
    for (;;) {
        const std::size_t n = source.read(block);
        // A read of zero samples marks the source's end.
        if (n == 0) return;
        read += static_cast<std::int64_t>(n);
        // frames is cleared and refilled for each block, so its room is reused.
        frames.clear();
        const std::span<const float> samples(block.data(), n);
        demod.process(samples, frames);
        if (monitor) monitor->feed(samples, source.sample_rate());
        for (const DemodulatedFrame& f : frames) {
            if (monitor) monitor->on_frame(f);
            // A block's frames reach found in order; a false skips the rest of them and the
            // read_so_far call.
            if (!found(f)) return;
        }
        if (read_so_far && !read_so_far(read)) return;
    }
}

}  // namespace talvori
