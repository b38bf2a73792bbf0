#pragma once
// Audio files for tests and benchmarks, through libsndfile.
#include <filesystem>
#include <vector>

namespace talvori::tools {

// Writes interleaved samples (full scale 1, clipped there) with the given channel count; format
// is libsndfile's, SF_FORMAT_WAV | SF_FORMAT_PCM_16 by default. False on error.
bool write_audio_file(const std::filesystem::path& path, const std::vector<float>& samples,
                      int sample_rate, int channels = 1, int format = 0);

}  // namespace talvori::tools
