// Decoder speed, old against new: one frame with its full report, the report again in the other
// language, and recording extraction throughput. Heap allocations are counted per frame.
// Before the benchmarks run, the old and the new writer must give the same texts for the frames
// measured. `bench_decoder --repeat old|new|new-into-record N` only decodes the test vector N
// times (the last into one reused record) and prints the allocations per frame, `--repeat
// extract-old|extract-new N` only extracts the frames of the 64 MiB recording N times
// (bench/compare.sh runs them under callgrind for instruction counts).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>

#include "beacon_builder.hpp"
#include "builtin_frames.hpp"
#include "frame_report.hpp"
#include "hex.hpp"
#include "kiss.hpp"
#include "old_decoder.hpp"
#include "recording.hpp"

namespace {

std::atomic<std::uint64_t> allocations{0};

}  // namespace

// The counting operators are kept out of line: inlined into a caller, GCC pairs the malloc or
// free inside them with the other operator and reports a mismatched pair.
[[gnu::noinline]] void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

using namespace talvori;

const RxTime BENCH_TIME{std::chrono::milliseconds{1'788'703'402'000}};

const Bytes& test_vector() {
    static const Bytes frame = *read_hex(FULL_TEST_FRAME).bytes;
    return frame;
}

DecodedFrame decode_old(const Bytes& frame) {
    return old::parse_talvori_frame(frame, "Bench", BENCH_TIME, "en");
}
DecodedFrame decode_new(const Bytes& frame) {
    return parse_talvori_frame(frame, "Bench", BENCH_TIME, "en");
}

// Heap allocations per iteration, as a benchmark counter.
class AllocationCount {
  public:
    explicit AllocationCount(benchmark::State& state) : state_(state), start_(allocations.load()) {}
    ~AllocationCount() {
        state_.counters["allocs"] = benchmark::Counter(
            static_cast<double>(allocations.load() - start_), benchmark::Counter::kAvgIterations);
    }

  private:
    benchmark::State& state_;
    std::uint64_t start_;
};

template <DecodedFrame (*decode)(const Bytes&)>
void BM_DecodeWithReport(benchmark::State& state) {
    const Bytes& frame = test_vector();
    AllocationCount count(state);
    for (auto _ : state) benchmark::DoNotOptimize(decode(frame));
}
BENCHMARK(BM_DecodeWithReport<decode_old>)->Name("DecodeWithReport/old");
BENCHMARK(BM_DecodeWithReport<decode_new>)->Name("DecodeWithReport/new");

// Frame after frame into one record, as a recording is decoded.
void decode_into(DecodedFrame& record, const Bytes& frame) {
    parse_talvori_frame_into(record, frame, "Bench", BENCH_TIME, "en");
}

void BM_DecodeIntoRecord(benchmark::State& state) {
    const Bytes& frame = test_vector();
    DecodedFrame record;
    decode_into(record, frame);
    AllocationCount count(state);
    for (auto _ : state) {
        decode_into(record, frame);
        benchmark::DoNotOptimize(record.formatted_log.data());
    }
}
BENCHMARK(BM_DecodeIntoRecord)->Name("DecodeWithReport/new-into-record");

// The report again in the window's language.
template <std::string (*report)(const DecodedFrame&, std::string_view)>
void BM_ReportInPortuguese(benchmark::State& state) {
    const DecodedFrame r = decode_new(test_vector());
    AllocationCount count(state);
    for (auto _ : state) benchmark::DoNotOptimize(report(r, "pt"));
}
BENCHMARK(BM_ReportInPortuguese<old::format_talvori_log>)->Name("ReportInPortuguese/old");
BENCHMARK(BM_ReportInPortuguese<format_talvori_log>)->Name("ReportInPortuguese/new");

// 64 MiB of a long recording: time stamps, beacons and other stations' frames.
const Bytes& big_recording() {
    static const Bytes content = [] {
        Bytes out;
        const Bytes beacon =
            kiss_frame(0, tools::ax25_ui_frame("CQ", "QT7KNX", tools::beacon_payload({})));
        const std::string text = "=2332.50S/04652.10W-another station on the frequency";
        const Bytes other =
            kiss_frame(0, tools::ax25_ui_frame("APRS", "PY2KQA", Bytes(text.begin(), text.end())));
        for (std::uint64_t ms = 1'788'703'402'000; out.size() < (64u << 20); ms += 9000) {
            Bytes count(8);
            for (int i = 0; i < 8; ++i)
                count[static_cast<std::size_t>(i)] = (ms >> (56 - 8 * i)) & 0xFF;
            for (const Bytes& f : {kiss_frame(KSS_TIMESTAMP_CMD, count), beacon, other}) {
                out.insert(out.end(), f.begin(), f.end());
            }
        }
        return out;
    }();
    return content;
}

std::size_t extract_old(const Bytes& content) {
    return old::extract_kss_frames(content).size();
}
std::size_t extract_new(const Bytes& content) {
    RecordingFrames frames(content);
    std::size_t n = 0;
    while (const auto f = frames.next()) {
        benchmark::DoNotOptimize(f->frame.data());
        ++n;
    }
    return n;
}

template <std::size_t (*extract)(const Bytes&)>
void BM_ExtractRecording(benchmark::State& state) {
    const Bytes& content = big_recording();
    for (auto _ : state) benchmark::DoNotOptimize(extract(content));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * content.size()));
}
BENCHMARK(BM_ExtractRecording<extract_old>)
    ->Name("ExtractRecording/old")
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
BENCHMARK(BM_ExtractRecording<extract_new>)
    ->Name("ExtractRecording/new")
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

// The floor for any scan: memchr over every FEND of the recording.
void BM_MemchrFends(benchmark::State& state) {
    const Bytes& content = big_recording();
    for (auto _ : state) {
        std::size_t n = 0;
        for (const auto *p = content.data(), *end = p + content.size();
             (p = static_cast<const std::uint8_t*>(
                  std::memchr(p, KISS_FEND, static_cast<std::size_t>(end - p)))) != nullptr;
             ++p) {
            ++n;
        }
        benchmark::DoNotOptimize(n);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * content.size()));
}
BENCHMARK(BM_MemchrFends)->Name("MemchrFends")->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The old and the new writer agree on the frames measured, in both languages.
bool writers_agree() {
    const DecodedFrame a = decode_old(test_vector()), b = decode_new(test_vector());
    return a.formatted_log == b.formatted_log &&
           old::format_talvori_log(a, "pt") == format_talvori_log(b, "pt");
}

// Decodes the test vector n times, or extracts the frames of the 64 MiB recording n times.
int repeat(std::string_view which, long n) {
    if (which.starts_with("extract-")) {
        const Bytes& content = big_recording();
        const auto extract = which == "extract-old" ? extract_old : extract_new;
        std::size_t frames = 0;
        for (long i = 0; i < n; ++i) frames += extract(content);
        std::printf("%zu bytes, %zu frames a pass\n", content.size(),
                    frames / static_cast<std::size_t>(n));
        return 0;
    }
    const Bytes& frame = test_vector();
    const auto decode = which == "old" ? decode_old : decode_new;
    DecodedFrame record;
    decode_into(record, frame);
    const std::uint64_t start = allocations.load();
    if (which == "new-into-record") {
        for (long i = 0; i < n; ++i) decode_into(record, frame);
    } else {
        for (long i = 0; i < n; ++i) benchmark::DoNotOptimize(decode(frame));
    }
    std::printf("%.2f allocations per frame\n",
                static_cast<double>(allocations.load() - start) / static_cast<double>(n));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--repeat") == 0)
        return repeat(argv[2], std::atol(argv[3]));
    if (!writers_agree()) {
        std::fprintf(stderr, "the old and the new report writer differ\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
