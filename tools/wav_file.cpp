/*
 * Writes interleaved float samples to an audio file through libsndfile, in open, write, then close
 * order.
 */
#include "wav_file.hpp"

#include <sndfile.h>

namespace talvori::tools {

bool write_audio_file(const std::filesystem::path& path, const std::vector<float>& samples,
                      int sample_rate, int channels, int format) {
    SF_INFO info{};
    info.samplerate = sample_rate;
    info.channels = channels;
    info.format = format != 0 ? format : SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) return false;
    // Samples beyond full scale clip instead of wrapping round.
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    // Frames are whole samples per channel, so leftovers are dropped: with 2 channels, 5 samples
    // give 2 frames.
    const auto frames = static_cast<sf_count_t>(samples.size() / std::size_t(channels));
    const bool ok = sf_writef_float(file, samples.data(), frames) == frames;
    // The file is closed even after a short write, and both must succeed.
    return sf_close(file) == 0 && ok;
}

}  // namespace talvori::tools
