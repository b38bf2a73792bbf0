// The signal monitor's cost beside the demodulator's, per second of 48 kHz audio fed in blocks
// of 100 ms (as a live capture reads them): noisy beacons from the project's modulator.
//   build/bench/bench_signal_monitor
#include <benchmark/benchmark.h>

#include <random>

#include "beacon_builder.hpp"
#include "g3ruh_modulator.hpp"
#include "signal_monitor.hpp"

namespace talvori {
namespace {

constexpr double RATE = 48000;
constexpr std::size_t BLOCK = 4800;

// One second of audio: beacons in noise.
const std::vector<float>& one_second() {
    static const std::vector<float> samples = [] {
        std::vector<Bytes> frames;
        for (std::uint8_t i = 0; i < 4; ++i) {
            tools::BeaconValues values;
            values.beacon_id = i;
            frames.push_back(tools::ax25_ui_frame("CQ", "TL1", tools::beacon_payload(values)));
        }
        std::vector<float> s = modulate_g3ruh(frames, {RATE});
        s.resize(std::size_t(RATE));
        std::mt19937 random{1};
        std::normal_distribution<float> noise(0, 0.05f);
        for (float& x : s) x += noise(random);
        return s;
    }();
    return samples;
}

template <class Feed>
void per_second(benchmark::State& state, Feed&& feed) {
    const std::vector<float>& audio = one_second();
    for (auto _ : state) {
        for (std::size_t at = 0; at < audio.size(); at += BLOCK) {
            feed(std::span<const float>(audio).subspan(at, std::min(BLOCK, audio.size() - at)));
        }
    }
    state.SetLabel("per second of 48 kHz audio");
}

void BM_SignalMonitor(benchmark::State& state) {
    SignalMonitor monitor;
    per_second(state, [&](std::span<const float> block) { monitor.feed(block, RATE); });
}
BENCHMARK(BM_SignalMonitor)->Unit(benchmark::kMillisecond);

void BM_Demodulator(benchmark::State& state) {
    G3ruhDemodulator demod(RATE);
    std::vector<DemodulatedFrame> found;
    per_second(state, [&](std::span<const float> block) {
        found.clear();
        demod.process(block, found);
    });
}
BENCHMARK(BM_Demodulator)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace talvori

BENCHMARK_MAIN();
