// The project's modulator into the demodulator: every frame of the reference recording comes
// back byte for byte, at the place in the audio where it was sent, at every rate and through
// every impairment a receiver and a sound card add.
#include <gtest/gtest.h>

#include <cmath>

#include "channel_impairments.hpp"
#include "g3ruh_modulator.hpp"
#include "modem_fixture.hpp"
#include "temp_dir.hpp"
#include "wav_file.hpp"

namespace talvori::test {
namespace {

class Loopback : public ::testing::TestWithParam<int> {};

TEST_P(Loopback, EveryReferenceFrameComesBackWhereItWasSent) {
    const int rate = GetParam();
    const std::vector<Bytes> frames = reference_frames();
    ASSERT_GT(frames.size(), 20u);
    std::vector<double> last_bits;
    const std::vector<float> samples = modulate_g3ruh(frames, {double(rate)}, &last_bits);

    // Through a 16-bit file, read back as the program reads one.
    TempDir dir;
    const auto path = dir.path() / "loopback.wav";
    ASSERT_TRUE(tools::write_audio_file(path, samples, rate));
    AudioFile file(path);
    const std::vector<DemodulatedFrame> found = demodulate(file);

    ASSERT_EQ(frames_of(found), frames);
    const double bit = rate / G3RUH_BAUD_RATE;
    for (std::size_t i = 0; i < found.size(); ++i) {
        EXPECT_NEAR(double(found[i].end_sample), last_bits[i], bit) << "frame " << i;
        EXPECT_EQ(found[i].quality.fixed_bits, 0);
        EXPECT_GT(found[i].quality.ebn0_db, 15);
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, Loopback, ::testing::Values(44100, 48000, 96000));

struct ImpairedCase {
    const char* name;
    int rate;
    double clock_offset;
    tools::Impairments impairments;
    double level_dbfs;  // expected audio level, within 2 dB
    double dc;          // expected DC offset, within 0.02
    double min_ebn0;    // the least Eb/N0 estimate expected (the audio's is 16 dB)
};

void PrintTo(const ImpairedCase& c, std::ostream* os) {
    *os << c.name;
}

class Impaired : public ::testing::TestWithParam<ImpairedCase> {};

TEST_P(Impaired, FramesComeBackWithTheirQuality) {
    const ImpairedCase& c = GetParam();
    std::vector<Bytes> frames = reference_frames();
    frames.resize(8);
    std::vector<float> samples = modulate_g3ruh(frames, {double(c.rate), c.clock_offset});
    tools::Impairments im = c.impairments;
    im.ebn0_db = 16;
    tools::impair(samples, c.rate, im);
    const std::vector<DemodulatedFrame> found = demodulate(samples, c.rate);
    ASSERT_EQ(frames_of(found), frames);
    for (const DemodulatedFrame& f : found) {
        EXPECT_NEAR(f.quality.level_dbfs, c.level_dbfs, 2);
        EXPECT_NEAR(f.quality.dc_offset, c.dc, 0.02);
        EXPECT_GT(f.quality.ebn0_db, c.min_ebn0);
        EXPECT_FALSE(f.quality.decoder.empty());
    }
}

// A clean signal's level: pulses of G3RUH_AMPLITUDE carrying G3RUH_PULSE_ENERGY of it.
const double LEVEL = 10 * std::log10(G3RUH_AMPLITUDE * G3RUH_AMPLITUDE * G3RUH_PULSE_ENERGY);

INSTANTIATE_TEST_SUITE_P(
    Receivers, Impaired,
    // The de-emphasised frames come from the first decoder, whose filter does not undo it: its
    // symbols spread, and their Eb/N0 reads low.
    ::testing::Values(ImpairedCase{"clean", 48000, 0, {}, LEVEL, 0, 12},
                      ImpairedCase{"fast_clock", 44100, 0.003, {}, LEVEL, 0, 12},
                      ImpairedCase{"slow_clock", 48000, -0.003, {}, LEVEL, 0, 12},
                      ImpairedCase{"dc_offset", 48000, 0, {.dc_offset = -0.3}, LEVEL, -0.3, 12},
                      ImpairedCase{"low_gain", 22050, 0, {.gain = 0.001}, LEVEL - 60, 0, 12},
                      ImpairedCase{"inverted", 96000, 0, {.inverted = true}, LEVEL, 0, 12},
                      ImpairedCase{"deemphasis", 48000, 0, {.deemphasis_us = 75}, LEVEL - 4, 0, 4}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace talvori::test
