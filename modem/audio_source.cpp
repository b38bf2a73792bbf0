/*
 * Reads demodulator audio either from a file through libsndfile or as raw signed 16-bit
 * little-endian PCM from a file descriptor, and hands both out as one channel of float samples, a
 * block at a time. AudioFile checks the path, the header, truncation, the rate and the channel in
 * its constructor, closing the handle if any check throws. Its read then pulls interleaved frames
 * in blocks of 4096 and picks out the chosen channel. PcmStream reads bytes into a fixed buffer
 * and passes them to S16leDecoder, which keeps an odd trailing byte for the next call. It then
 * serves the decoded samples from samples_ across calls, counting how many were taken.
 */
#include "audio_source.hpp"

#include <fmt/format.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "g3ruh_demodulator.hpp"

namespace talvori {
namespace {

constexpr std::size_t BLOCK_FRAMES = 4096;

SNDFILE* handle(void* file) {
    return static_cast<SNDFILE*>(file);
}

}  // namespace

// The negated test also rejects NaN, since every comparison with NaN is false.
void check_sample_rate(double rate, const std::string& name) {
    if (!(rate >= MIN_MODEM_RATE && rate <= MAX_MODEM_RATE)) {
        throw AudioError(fmt::format("{}: sample rate {} Hz is not supported ({} to {} Hz)", name,
                                     rate, MIN_MODEM_RATE, MAX_MODEM_RATE));
    }
}

AudioFile::AudioFile(const std::filesystem::path& path, int channel)
    : name_(path.string()), channel_(channel) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    // A set error code means the status could not be read, which is reported the same as a missing
    // file.
    if (ec || !std::filesystem::exists(status)) {
        throw AudioError(fmt::format("{}: no such file", name_));
    }
    if (std::filesystem::is_directory(status)) {
        throw AudioError(fmt::format("{}: is a directory, not an audio file", name_));
    }
    if (!std::filesystem::is_regular_file(status)) {
        throw AudioError(
            fmt::format("{}: not a regular file (for a pipe use --audio - --rate)", name_));
    }
    SF_INFO info{};
    file_ = sf_open(name_.c_str(), SFM_READ, &info);
    if (file_ == nullptr) {
        throw AudioError(
            fmt::format("{}: not a readable audio file ({})", name_, sf_strerror(nullptr)));
    }
    rate_ = info.samplerate;
    channels_ = info.channels;
    length_ = info.frames;
    // file_ is open from here on, and a destructor does not run for a constructor that throws, so
    // the catch below closes it before rethrowing.
    try {
        if (info.frames <= 0) throw AudioError(fmt::format("{}: holds no audio samples", name_));
        // libsndfile reads what a truncated file holds and notes the header's claim in its log
        // ("data : 96000 (should be 1000)").
        std::string log(4096, '\0');
        sf_command(handle(file_), SFC_GET_LOG_INFO, log.data(), int(log.size()));
        if (log.find("(should be") != std::string::npos) {
            throw AudioError(fmt::format(
                "{}: truncated (its header announces more audio than the file holds)", name_));
        }
        check_sample_rate(rate_, name_);
        if (channel < 0 || channel >= channels_) {
            throw AudioError(
                fmt::format("{}: has no channel {} (it has {})", name_, channel + 1, channels_));
        }
    } catch (...) {
        sf_close(handle(file_));
        throw;
    }
    // One block of interleaved frames: 4096 frames of channels_ floats each, e.g. 8192 floats for
    // stereo.
    frames_.resize(BLOCK_FRAMES * static_cast<std::size_t>(channels_));
}

AudioFile::~AudioFile() {
    sf_close(handle(file_));
}

std::size_t AudioFile::read(std::span<float> out) {
    std::size_t done = 0;
    while (done < out.size()) {
        // want counts frames, and each frame gives exactly one output sample, so it is capped by
        // both the block size and the room left in out.
        const std::size_t want = std::min(BLOCK_FRAMES, out.size() - done);
        const sf_count_t got = sf_readf_float(handle(file_), frames_.data(), sf_count_t(want));
        // No frames and no error is the end of the file.
        if (got <= 0) {
            if (sf_error(handle(file_)) != SF_ERR_NO_ERROR) {
                throw AudioError(fmt::format("{}: {}", name_, sf_strerror(handle(file_))));
            }
            break;
        }
        for (sf_count_t i = 0; i < got; ++i) {
            // Frame i's sample for channel_ lies at i * channels_ + channel_; for stereo channel
            // 1, frame 3 is at index 7.
            out[done++] = frames_[std::size_t(i) * std::size_t(channels_) + std::size_t(channel_)];
        }
        // A short read means the file has ended, so no further call is made.
        if (std::size_t(got) < want) break;
    }
    return done;
}

void S16leDecoder::decode(ByteView bytes, std::vector<float>& out) {
    std::size_t i = 0;
    // pending_ >= 0 holds the low byte left over from the previous call; this call's first byte is
    // its high byte.
    if (pending_ >= 0 && !bytes.empty()) {
        const auto s = static_cast<std::int16_t>(pending_ | (bytes[0] << 8));
        out.push_back(static_cast<float>(s) / 32768.0f);
        pending_ = -1;
        i = 1;
    }
    for (; i + 1 < bytes.size(); i += 2) {
        // The cast to int16 turns 0x8000 to 0xFFFF negative; dividing by 32768 maps bytes 00 80
        // (-32768) to -1.0, and 32767 to just under 1.
        const auto s = static_cast<std::int16_t>(bytes[i] | (bytes[i + 1] << 8));
        out.push_back(static_cast<float>(s) / 32768.0f);
    }
    // An odd last byte waits in pending_; with an even count i equals the size and nothing is
    // kept.
    if (i < bytes.size()) pending_ = bytes[i];
}

PcmStream::PcmStream(int fd, double sample_rate, std::string name)
    : fd_(fd), rate_(sample_rate), name_(std::move(name)) {
    check_sample_rate(rate_, name_);
    // 8192 bytes, so one read() gives at most 4096 samples.
    bytes_.resize(2 * BLOCK_FRAMES);
}

std::size_t PcmStream::read(std::span<float> out) {
    std::size_t done = 0;
    while (done < out.size()) {
        // Every decoded sample has been handed out: refill, unless end of input was already seen,
        // in which case later calls return 0.
        if (taken_ == samples_.size()) {
            if (ended_) break;
            samples_.clear();
            taken_ = 0;
            const ssize_t got = ::read(fd_, bytes_.data(), bytes_.size());
            if (got < 0) {
                // An interrupted read is retried, not reported.
                if (errno == EINTR) continue;
                throw AudioError(fmt::format("{}: {}", name_, std::strerror(errno)));
            }
            if (got == 0) {
                ended_ = true;
                break;
            }
            // A single byte with nothing pending decodes no sample, so the loop goes back to read
            // again rather than copying.
            decoder_.decode(ByteView(bytes_).first(std::size_t(got)), samples_);
            continue;
        }
        const std::size_t n = std::min(out.size() - done, samples_.size() - taken_);
        std::copy_n(samples_.begin() + std::ptrdiff_t(taken_), n,
                    out.begin() + std::ptrdiff_t(done));
        taken_ += n;
        done += n;
    }
    return done;
}

}  // namespace talvori
