// Audio into the modem: file formats and channels, raw PCM from a pipe, recorded times from
// file names, and the one-line errors for what is not audio.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <thread>

#include "audio_time.hpp"
#include "channel_impairments.hpp"
#include "g3ruh_modulator.hpp"
#include "modem_fixture.hpp"
#include "temp_dir.hpp"
#include "test_support.hpp"
#include "wav_file.hpp"

namespace talvori::test {
namespace {

// The first five reference frames keep each test short.
std::vector<Bytes> some_frames() {
    std::vector<Bytes> frames = reference_frames();
    frames.resize(5);
    return frames;
}

// name labels the test instance. format is a libsndfile container combined with a sample encoding.
struct FormatCase {
    const char* name;
    const char* file;
    int format;
    int rate;
};

// Without this, gtest would print the struct's raw bytes in failure messages.
void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << c.name;
}

class Formats : public ::testing::TestWithParam<FormatCase> {};

// Each format as a stereo file: the signal in the second channel, noise in the first.
TEST_P(Formats, TheChosenChannelDecodes) {
    const FormatCase& c = GetParam();
    const std::vector<Bytes> frames = some_frames();
    const std::vector<float> signal = modulate_g3ruh(frames, {double(c.rate)});
    std::vector<float> noise(signal.size(), 0.0f);
    // Noise alone, made by impairing a silent buffer.
    tools::impair(noise, c.rate, {.ebn0_db = 0});
    std::vector<float> stereo;
    // The samples are interleaved, so each audio frame is (first channel: noise, second channel:
    // signal).
    for (std::size_t i = 0; i < signal.size(); ++i)
        stereo.insert(stereo.end(), {noise[i], signal[i]});
    TempDir dir;
    const auto path = dir.path() / c.file;
    ASSERT_TRUE(tools::write_audio_file(path, stereo, c.rate, 2, c.format));

    // Channel indices are zero-based here: 1 is the second channel.
    AudioFile second(path, 1);
    EXPECT_EQ(second.channels(), 2);
    EXPECT_EQ(frames_of(demodulate(second)), frames);
    AudioFile first(path, 0);
    // The noise-only channel yields no frames, which shows that the chosen channel is read on its
    // own and not mixed.
    EXPECT_TRUE(demodulate(first).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Files, Formats,
    ::testing::Values(FormatCase{"wav24", "a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 48000},
                      FormatCase{"wav8", "a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 48000},
                      FormatCase{"float", "a.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 192000},
                      FormatCase{"flac16", "a.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100},
                      FormatCase{"vorbis", "a.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 48000},
                      FormatCase{"opus", "a.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 48000}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(RecordedTime, SatnogsObservationGivesEachFrameItsTime) {
    const std::vector<Bytes> frames = some_frames();
    std::vector<double> last_bits;
    // last_bits receives, per frame, the sample position of its last bit.
    const std::vector<float> samples = modulate_g3ruh(frames, {48000}, &last_bits);
    TempDir dir;
    const auto path = dir.path() / "satnogs_8861234_2026-09-06T14-03-22.ogg";
    ASSERT_TRUE(tools::write_audio_file(path, samples, 48000, 1, SF_FORMAT_OGG | SF_FORMAT_VORBIS));
    const auto start = start_time_from_name(path.filename().string());
    ASSERT_TRUE(start);
    EXPECT_EQ(*start, golden_time());
    AudioFile file(path);
    const std::vector<DemodulatedFrame> found = demodulate(file);
    ASSERT_EQ(frames_of(found), frames);
    for (std::size_t i = 0; i < found.size(); ++i) {
        // The found time is start plus end_sample / 48000 seconds, truncated to whole ms. For
        // example, end_sample 96000 gives 2000 ms.
        const auto at = *start + std::chrono::milliseconds(found[i].end_sample * 1000 / 48000);
        // At 48 kHz, 48 samples make one millisecond. llround rounds here while the line above
        // truncates, and the 1 ms tolerance covers the difference.
        const auto sent = *start + std::chrono::milliseconds(std::llround(last_bits[i] / 48));
        EXPECT_LE(std::chrono::abs(at - sent), std::chrono::milliseconds(1));
    }
}

TEST(RecordedTime, FromFileNames) {
    using std::chrono::sys_days;
    // Accepted forms: hyphens or colons in the time, the compact basic form, and trailing
    // fractional seconds that leave the time unchanged. Rejected forms: no timestamp, a day that
    // does not exist, hour 25, or a date without a time.
    const RxTime golden = golden_time();
    const struct {
        const char* name;
        std::optional<RxTime> time;
    } cases[] = {
        {"satnogs_8861234_2026-09-06T14-03-22.ogg", golden},
        {"pass-2026-09-06T14:03:22Z.wav", golden},
        {"20260906T140322Z.flac", golden},
        {"2026-09-06T14-03-22.123.wav", golden},
        {"recording.wav", std::nullopt},
        {"satnogs_1_2026-02-30T14-03-22.ogg", std::nullopt},  // no such day
        {"2026-09-06T25-03-22.wav", std::nullopt},
        {"2026-09-06.wav", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(start_time_from_name(c.name), c.time) << c.name;
}

TEST(PcmStreamTest, RawSamplesFromAPipeDecode) {
    const std::vector<Bytes> frames = some_frames();
    // These are 16-bit samples, so the pipe carries samples.size() * 2 bytes.
    const std::vector<std::int16_t> samples = modulate_g3ruh(frames);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // Written in odd-sized pieces, so samples straddle the reads.
    std::thread writer([&] {
        const auto* bytes = reinterpret_cast<const char*>(samples.data());
        const std::size_t size = samples.size() * 2;
        for (std::size_t at = 0; at < size;) {
            // 1001 is odd, so a 2-byte sample is split across two writes.
            const ssize_t n = ::write(fds[1], bytes + at, std::min<std::size_t>(size - at, 1001));
            if (n <= 0) break;
            at += std::size_t(n);
        }
        ::close(fds[1]);
    });
    PcmStream stream(fds[0], 48000, "standard input");
    const std::vector<Bytes> found = frames_of(demodulate(stream));
    writer.join();
    ::close(fds[0]);
    EXPECT_EQ(found, frames);
}

TEST(PcmStreamTest, SampleRateOutsideTheModemsRangeIsRefused) {
    // The rate check must happen in the constructor: 0, a rate too low and a rate too high all
    // throw before anything is read from descriptor 0.
    for (const double rate : {0.0, 8000.0, 384000.0}) {
        EXPECT_THROW(PcmStream(0, rate, "standard input"), AudioError) << rate;
    }
}

// A WAV header: PCM, 16-bit, mono, at rate, announcing data_size bytes.
Bytes wav_header(std::uint32_t rate, std::uint32_t data_size) {
    Bytes h;
    // Writes the n low bytes of v in little-endian order.
    const auto put = [&](std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i) h.push_back(std::uint8_t(v >> (8 * i)));
    };
    const auto tag = [&](const char* t) { h.insert(h.end(), t, t + 4); };
    tag("RIFF");
    // The RIFF size counts everything after this field. The rest of the header takes 36 bytes:
    // "WAVE" 4, the fmt chunk 8 + 16, and the data chunk header 8.
    put(36 + data_size, 4);
    tag("WAVE");
    tag("fmt ");
    put(16, 4);
    // Format tag 1 is PCM, followed by the channel count 1.
    put(1, 2);
    put(1, 2);
    put(rate, 4);
    // The byte rate is rate * 2, and the block align is 2 bytes per frame: mono at 16 bits.
    put(rate * 2, 4);
    put(2, 2);
    put(16, 2);
    tag("data");
    put(data_size, 4);
    return h;
}

void write_bytes(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The error of opening path and reading it to the end, or "" when there was none.
std::string error_of(const std::filesystem::path& path, int channel = 0) {
    try {
        // The file is read to its end so that errors found only while reading, such as truncation,
        // are caught along with those found on opening.
        AudioFile file(path, channel);
        std::vector<float> block(4096);
        while (file.read(block) != 0) {
        }
    } catch (const AudioError& e) {
        return e.what();
    }
    return "";
}

TEST(BadAudio, OneClearLineEach) {
    TempDir dir;
    const auto p = [&](const char* name) { return dir.path() / name; };
    write_bytes(p("text.wav"), ascii("this is not audio at all, only a few words of text\n"));
    write_bytes(p("empty.wav"), {});
    write_bytes(p("no_samples.wav"), wav_header(48000, 0));
    // The header announces 96000 data bytes, but only 1000 follow.
    Bytes truncated = wav_header(48000, 96000);
    truncated.resize(truncated.size() + 1000, 0);
    write_bytes(p("truncated.wav"), truncated);
    Bytes zero_hz = wav_header(0, 200);
    zero_hz.resize(zero_hz.size() + 200, 0);
    write_bytes(p("zero_hz.wav"), zero_hz);
    Bytes slow = wav_header(8000, 200);
    slow.resize(slow.size() + 200, 0);
    write_bytes(p("8000_hz.wav"), slow);
    // A FIFO and a directory have audio-like names but are not regular files. missing.wav is never
    // created.
    ASSERT_EQ(::mkfifo(p("fifo.wav").c_str(), 0600), 0);
    std::filesystem::create_directory(p("directory.wav"));

    const struct {
        const char* name;
        const char* says;
    } cases[] = {
        {"text.wav", "not a readable audio file"},
        {"empty.wav", "not a readable audio file"},
        {"no_samples.wav", "holds no audio samples"},
        {"truncated.wav", "truncated"},
        {"zero_hz.wav", "not a readable audio file"},
        {"8000_hz.wav", "sample rate 8000 Hz is not supported"},
        {"fifo.wav", "not a regular file"},
        {"directory.wav", "is a directory"},
        {"missing.wav", "no such file"},
    };
    for (const auto& c : cases) {
        const std::string error = error_of(p(c.name));
        // Each message must start its reason after the path and ": ", and must stay on one line.
        EXPECT_NE(error.find(p(c.name).string() + ": "), std::string::npos) << c.name << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
    // 100 silent samples: a valid file, so reading it gives no error.
    Bytes mono = wav_header(48000, 200);
    mono.resize(mono.size() + 200, 0);
    write_bytes(p("mono.wav"), mono);
    EXPECT_EQ(error_of(p("mono.wav")), "");
    // Asking for channel index 1 of a mono file names it in one-based terms: channel 2 of 1.
    EXPECT_NE(error_of(p("mono.wav"), 1).find("has no channel 2 (it has 1)"), std::string::npos);
}

}  // namespace
}  // namespace talvori::test
