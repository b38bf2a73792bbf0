// The signal monitor: the FFT against a plain DFT, the level and clipping of known tones, the
// spectrum's peak where the tone is, the eye and counters of frames from the project's
// modulator, and a snapshot read while audio is fed.
#include "signal_monitor.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <numbers>
#include <random>
#include <thread>

#include "fft.hpp"
#include "g3ruh_modulator.hpp"
#include "modem_fixture.hpp"

namespace talvori::test {
namespace {

// Truncates rate × seconds to a sample count (48000 × 0.05 gives 2400) and starts at phase zero.
// Amplitudes above 1 are returned unclamped, so callers that model full scale clamp afterwards.
std::vector<float> tone(double hz, double amplitude, double rate, double seconds) {
    std::vector<float> samples(std::size_t(rate * seconds));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = float(amplitude * std::sin(2 * std::numbers::pi * hz * double(i) / rate));
    }
    return samples;
}

// Each size is checked against an O(n²) DFT summed in double. The tolerance grows with n because
// float rounding builds up over the butterflies: 0.002 at n = 2, 0.512 at n = 512. Seeding with n
// makes every size repeatable, and 12, not a power of two, must be refused.
TEST(Fft, AgreesWithAPlainDft) {
    for (const std::size_t n : {2u, 8u, 512u}) {
        std::mt19937 random{unsigned(n)};
        std::normal_distribution<float> noise;
        std::vector<std::complex<float>> data(n);
        for (auto& x : data) x = {noise(random), noise(random)};
        // The transform works in place, so the DFT needs this untouched copy.
        const std::vector<std::complex<float>> input = data;
        Fft(n).transform(data);
        for (std::size_t k = 0; k < n; ++k) {
            std::complex<double> sum;
            for (std::size_t i = 0; i < n; ++i) {
                sum += std::complex<double>(input[i]) *
                       std::polar(1.0, -2 * std::numbers::pi * double(k * i) / double(n));
            }
            EXPECT_NEAR(std::abs(std::complex<double>(data[k]) - sum), 0, 1e-3 * double(n))
                << "n " << n << " bin " << k;
        }
    }
    EXPECT_THROW(Fft(12), std::invalid_argument);
}

struct ToneCase {
    double rate, hz, amplitude;
    float level_dbfs;  // RMS of the sine (amplitude / sqrt(2)), clipped at full scale
    bool clipping;
};

class MonitorTone : public ::testing::TestWithParam<ToneCase> {};

TEST_P(MonitorTone, LevelClippingAndSpectrumPeak) {
    const ToneCase& c = GetParam();
    SignalMonitor monitor;
    EXPECT_FALSE(monitor.snapshot().active);
    std::vector<float> samples = tone(c.hz, c.amplitude, c.rate, 1.0);
    // Clamping models the converter's full scale: the 1.5 tone is flattened at ±1, which is why
    // that case expects clipping.
    for (float& x : samples) x = std::clamp(x, -1.0f, 1.0f);
    monitor.feed(samples, c.rate);
    const SignalSnapshot s = monitor.snapshot();
    ASSERT_TRUE(s.active);
    EXPECT_NEAR(s.seconds, 1.0, 0.11);
    EXPECT_NEAR(s.level_dbfs, c.level_dbfs, 0.5);
    EXPECT_EQ(s.clipping, c.clipping);
    ASSERT_GE(s.waterfall_rows(), 8u);
    // The waterfall is rows laid end to end, so the newest row is its last SPECTRUM_BINS values.
    const auto row = s.waterfall.end() - SPECTRUM_BINS;
    const auto peak = std::max_element(row, s.waterfall.end());
    // Bin k stands for k × (rate / 2) / SPECTRUM_BINS Hz, so the bins cover 0 up to Nyquist, and
    // the peak may be one bin width off the tone.
    EXPECT_NEAR(double(peak - row) * c.rate / 2 / SPECTRUM_BINS, c.hz, c.rate / 2 / SPECTRUM_BINS);
    // The peak reads in dBFS of the clamped amplitude: 0.5 gives −6.02 and 1.5 gives 0, within 3
    // dB.
    EXPECT_NEAR(*peak, 20 * std::log10(std::min(c.amplitude, 1.0)), 3);
    EXPECT_LT(*std::min_element(row, s.waterfall.end()), *peak - 60);
}

INSTANTIATE_TEST_SUITE_P(Tones, MonitorTone,
                         ::testing::Values(ToneCase{48000, 3000, 0.5, -9.03f, false},
                                           ToneCase{44100, 1000, 0.01, -43.0f, false},
                                           ToneCase{96000, 7000, 1.5, -1.54f, true}));

TEST(SignalMonitor, EyeCountersAndEbN0OfDemodulatedFrames) {
    const double rate = 48000;
    std::vector<Bytes> frames = reference_frames();
    // Four frames are enough to fill the eye and the counters, and they keep the modulated audio
    // short.
    frames.resize(4);
    const std::vector<float> samples = modulate_g3ruh(frames, {rate});
    G3ruhDemodulator demod(rate);
    SignalMonitor monitor;
    std::vector<DemodulatedFrame> found;
    // As a live source feeds them: a block to both, then the frames found in it.
    for (std::size_t at = 0; at < samples.size(); at += 2400) {
        const auto block = std::span<const float>(samples).subspan(
            at, std::min<std::size_t>(2400, samples.size() - at));
        const std::size_t before = found.size();
        demod.process(block, found);
        monitor.feed(block, rate);
        // Only frames the demodulator added for this block are reported, by starting from the
        // count before it ran.
        for (std::size_t i = before; i < found.size(); ++i) monitor.on_frame(found[i]);
    }
    ASSERT_EQ(found.size(), frames.size());
    const SignalSnapshot s = monitor.snapshot();
    EXPECT_EQ(s.frames, frames.size());
    EXPECT_EQ(s.fixed_frames, 0u);
    ASSERT_EQ(s.ebn0.size(), frames.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
        // Each Eb/N0 point is stamped with its frame's last sample in seconds and carries the
        // frame's own quality figure unchanged.
        EXPECT_DOUBLE_EQ(s.ebn0[i].seconds, double(found[i].end_sample) / rate);
        EXPECT_DOUBLE_EQ(s.ebn0[i].ebn0_db, found[i].quality.ebn0_db);
    }
    // A clean signal's eye is open: at the symbol, every trace is near -1 or +1, none near 0.
    ASSERT_EQ(s.eye_traces(), std::min(EYE_MAX_TRACES, (frames.back().size() + 2) * 8));
    std::size_t open = 0;
    for (std::size_t t = 0; t < s.eye_traces(); ++t) {
        // Traces are stored one after another, EYE_POINTS each; the middle point is the symbol
        // instant.
        const float centre = s.eye[t * EYE_POINTS + EYE_POINTS / 2];
        // Open means the magnitude lies within 0.35 of 1, that is between 0.65 and 1.35.
        if (std::abs(std::abs(centre) - 1) < 0.35f) ++open;
    }
    EXPECT_EQ(open, s.eye_traces());

    monitor.reset();
    EXPECT_FALSE(monitor.snapshot().active);
    EXPECT_EQ(monitor.snapshot().frames, 0u);
}

// The reader snapshots in a loop while 100 blocks are fed. Versions must never go backwards, and
// the waterfall must always hold whole rows.
TEST(SignalMonitor, SnapshotsWhileAudioIsFed) {
    SignalMonitor monitor;
    const std::vector<float> samples = tone(1200, 0.3, 48000, 0.05);
    std::atomic<bool> done = false;
    std::thread reader([&] {
        std::uint64_t last = 0;
        while (!done) {
            const SignalSnapshot s = monitor.snapshot();
            EXPECT_GE(s.version, last);
            EXPECT_EQ(s.waterfall.size() % SPECTRUM_BINS, 0u);
            last = s.version;
        }
    });
    for (int i = 0; i < 100; ++i) monitor.feed(samples, 48000);
    done = true;
    reader.join();
    const SignalSnapshot s = monitor.snapshot();
    // 100 blocks of 0.05 s make 5 s of audio, so the row count is 5 / row_seconds, truncated.
    EXPECT_EQ(s.waterfall_rows(), std::size_t(5.0 / s.row_seconds));
    EXPECT_NEAR(s.row_seconds, WATERFALL_ROW_SECONDS, 0.01);
}

}  // namespace
}  // namespace talvori::test
