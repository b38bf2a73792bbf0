// Decoder speed: one frame with its full report, and recording extraction throughput.
#include <benchmark/benchmark.h>

#include "decoder/frame_decoder.hpp"
#include "decoder/hex.hpp"
#include "decoder/kiss.hpp"
#include "decoder/recording.hpp"
#include "decoder/sample_frames.hpp"
#include "tools/beacon_builder.hpp"

namespace {

using namespace talvori;

void BM_DecodeWithReport(benchmark::State& state) {
    const Bytes frame = *read_hex(FULL_TEST_FRAME).bytes;
    const RxTime t{std::chrono::milliseconds{1'788'703'402'000}};
    for (auto _ : state) benchmark::DoNotOptimize(parse_talvori_frame(frame, "Bench", t));
}
BENCHMARK(BM_DecodeWithReport);

// 64 MiB of a long recording: time stamps, beacons and other stations' frames.
const Bytes& big_recording() {
    static const Bytes content = [] {
        Bytes out;
        const Bytes beacon = kiss_frame(0, tools::ax25_ui_frame("CQ", "QT7KNX",
                                                                tools::beacon_payload({})));
        const std::string text = "=2332.50S/04652.10W-another station on the frequency";
        const Bytes other =
            kiss_frame(0, tools::ax25_ui_frame("APRS", "PY2KQA", Bytes(text.begin(), text.end())));
        for (std::uint64_t ms = 1'788'703'402'000; out.size() < (64u << 20); ms += 9000) {
            Bytes count(8);
            for (int i = 0; i < 8; ++i) count[static_cast<std::size_t>(i)] = (ms >> (56 - 8 * i)) & 0xFF;
            for (const Bytes& f : {kiss_frame(KSS_TIMESTAMP_CMD, count), beacon, other}) {
                out.insert(out.end(), f.begin(), f.end());
            }
        }
        return out;
    }();
    return content;
}

void BM_ExtractRecording(benchmark::State& state) {
    const Bytes& content = big_recording();
    for (auto _ : state) benchmark::DoNotOptimize(extract_kss_frames(content));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * content.size()));
}
BENCHMARK(BM_ExtractRecording)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
