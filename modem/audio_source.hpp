#pragma once
// Audio for the demodulator, read a block at a time (constant memory whatever the length):
// files through libsndfile (WAV, FLAC, OGG/Vorbis, Opus; 8, 16, 24-bit, float; one channel of
// several), or raw signed 16-bit little-endian mono PCM from a file descriptor (a pipe).
#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "bytes.hpp"

namespace talvori {

// A one-line reason why audio cannot be read: "FILE: what is wrong".
class AudioError : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

class AudioSource {
  public:
    virtual ~AudioSource() = default;
    virtual double sample_rate() const = 0;
    // Fills out from the start with the next samples (full scale +-1); fewer only at the end,
    // 0 once there are none. Throws AudioError on a read error.
    virtual std::size_t read(std::span<float> out) = 0;
};

// An audio file, one channel of it (0 = the first). Throws AudioError when the path is not a
// regular file, not audio, truncated, has no samples or no usable sample rate, or lacks the
// channel.
class AudioFile : public AudioSource {
  public:
    explicit AudioFile(const std::filesystem::path& path, int channel = 0);
    ~AudioFile() override;
    AudioFile(const AudioFile&) = delete;
    AudioFile& operator=(const AudioFile&) = delete;

    double sample_rate() const override { return rate_; }
    int channels() const { return channels_; }
    // Samples per channel that the file announces: how far a read has come, as a fraction.
    std::int64_t length() const { return length_; }
    std::size_t read(std::span<float> out) override;

  private:
    std::string name_;
    void* file_ = nullptr;  // SNDFILE*
    double rate_ = 0;
    int channels_ = 0;
    int channel_ = 0;
    std::int64_t length_ = 0;
    std::vector<float> frames_;  // interleaved block read from the file
};

// Signed 16-bit little-endian samples to floats, whatever the blocks the bytes come in: an odd
// byte waits for the next block.
class S16leDecoder {
  public:
    // Appends the samples completed by bytes to out.
    void decode(ByteView bytes, std::vector<float>& out);

  private:
    int pending_ = -1;  // a low byte waiting for its high byte
};

// Raw PCM from a file descriptor (not closed here) at the rate given.
class PcmStream : public AudioSource {
  public:
    PcmStream(int fd, double sample_rate, std::string name);
    double sample_rate() const override { return rate_; }
    std::size_t read(std::span<float> out) override;

  private:
    int fd_;
    double rate_;
    std::string name_;
    S16leDecoder decoder_;
    std::vector<std::uint8_t> bytes_;
    std::vector<float> samples_;
    std::size_t taken_ = 0;  // samples_ already handed out
    bool ended_ = false;
};

// Throws AudioError unless rate lies in the demodulator's range.
void check_sample_rate(double rate, const std::string& name);

}  // namespace talvori
