// The telemetry archive's speed and size, each figure the median of a few runs:
// - import: a 20,000-beacon recording (.kss) into an empty archive, as `--kss --archive` does it
//   (frames per second), and the archive's size per beacon on disk;
// - the archive sink's cost per frame, in bursts of 1,000 frames each ended by a flush;
// - on a large archive (made by tools/make_archive): opening it and the last 24 hours decimated
//   to 1,000 pixel columns, the whole range decimated, and the CSV export of every beacon.
//
//   bench_archive [ARCHIVE.sqlite]   (without an archive, only the import and the sink)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <vector>

#include "archive_reader.hpp"
#include "archive_sink.hpp"
#include "export.hpp"
#include "frame_pipeline.hpp"
#include "kiss.hpp"
#include "pass_beacons.hpp"
#include "recording_batch.hpp"
#include "temp_dir.hpp"

namespace {

using namespace talvori;
using Seconds = std::chrono::duration<double>;

constexpr int RUNS = 5;
constexpr std::size_t RECORDING_BEACONS = 20'000;
constexpr std::size_t BURST = 1'000;
constexpr std::size_t BURSTS = 20;
constexpr std::size_t COLUMNS = 1'000;
constexpr std::int64_t DAY_MS = 24 * 3600 * 1000;
// 2026-01-01 00:00:00 UTC.
constexpr std::int64_t RECORDING_FIRST_MS = 1'767'225'600'000;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double seconds_of(const std::function<void()>& work) {
    const auto began = std::chrono::steady_clock::now();
    work();
    return Seconds(std::chrono::steady_clock::now() - began).count();
}

// A sound modem's recording: each beacon after its time stamp.
Bytes recording(std::size_t beacons) {
    tools::PassBeacons passes(RECORDING_FIRST_MS);
    Bytes file;
    for (std::size_t i = 0; i < beacons; ++i) {
        const auto heard = passes.next();
        for (const Bytes& piece :
             {tools::kss_timestamp_frame(heard.ms), kiss_frame(0, heard.frame)})
            file.insert(file.end(), piece.begin(), piece.end());
    }
    return file;
}

std::unique_ptr<ArchiveSink> open_sink(const std::filesystem::path& path) {
    return std::make_unique<ArchiveSink>(path, "bench-station", [] { return std::string("en"); });
}

void bench_import() {
    const Bytes content = recording(RECORDING_BEACONS);
    std::vector<double> rates, bytes_per_beacon;
    for (int run = 0; run < RUNS; ++run) {
        test::TempDir dir;
        const auto file = dir.path() / "archive.sqlite";
        std::size_t frames = 0;
        const double took = seconds_of([&] {
            auto sink = open_sink(file);
            FramePipeline pipeline([](const std::string& line) { std::puts(line.c_str()); });
            pipeline.add_sink(*sink);
            stream_recording(
                "bench.kss", content, "en", false, [](std::string_view) {},
                [&](const DecodedFrame& record, std::size_t, std::size_t) {
                    pipeline.push(record);
                    ++frames;
                    return true;
                });
            sink->flush();
        });
        rates.push_back(static_cast<double>(frames) / took);
        // Closed: the write-ahead log is folded into the file.
        bytes_per_beacon.push_back(static_cast<double>(std::filesystem::file_size(file)) /
                                   static_cast<double>(RECORDING_BEACONS));
    }
    std::printf("import of %zu beacons (.kss): %.0f frames/s\n", RECORDING_BEACONS, median(rates));
    std::printf("size on disk: %.0f bytes per beacon\n", median(bytes_per_beacon));
}

void bench_sink() {
    std::vector<DecodedFrame> frames;
    tools::PassBeacons passes(RECORDING_FIRST_MS);
    for (std::size_t i = 0; i < BURST * BURSTS; ++i) {
        const auto heard = passes.next();
        frames.push_back(
            parse_talvori_frame(heard.frame, "AGWPE", RxTime(std::chrono::milliseconds(heard.ms))));
    }
    test::TempDir dir;
    auto sink = open_sink(dir.path() / "archive.sqlite");
    std::vector<double> per_frame;
    for (std::size_t b = 0; b < BURSTS; ++b) {
        per_frame.push_back(seconds_of([&] {
                                for (std::size_t i = 0; i < BURST; ++i)
                                    sink->take(frames[b * BURST + i]);
                                sink->flush();
                            }) /
                            BURST);
    }
    std::printf("archive sink: %.2f us per frame (bursts of %zu, each flushed)\n",
                median(per_frame) * 1e6, BURST);
}

void bench_reader(const std::filesystem::path& path) {
    std::vector<double> last_day, whole, export_rates;
    std::int64_t beacons = 0;
    for (int run = 0; run < RUNS; ++run) {
        std::optional<ArchiveReader> reader;
        last_day.push_back(seconds_of([&] {
            reader.emplace(path);
            const auto span = reader->beacon_span();
            if (span) reader->decimate({span->to_ms - DAY_MS, span->to_ms}, COLUMNS);
        }));
        whole.push_back(seconds_of([&] {
            if (const auto span = reader->beacon_span()) reader->decimate(*span, COLUMNS);
        }));
        std::FILE* sink = std::fopen("/dev/null", "w");
        const double took =
            seconds_of([&] { beacons = export_beacons(*reader, {}, ExportFormat::csv, sink); });
        std::fclose(sink);
        export_rates.push_back(static_cast<double>(beacons) / took);
    }
    std::printf("%s: %lld beacons, %.0f bytes per beacon\n", path.string().c_str(),
                static_cast<long long>(beacons),
                static_cast<double>(std::filesystem::file_size(path)) /
                    static_cast<double>(std::max<std::int64_t>(beacons, 1)));
    std::printf("open + last 24 hours decimated: %.1f ms\n", median(last_day) * 1e3);
    std::printf("whole range decimated: %.1f ms\n", median(whole) * 1e3);
    std::printf("CSV export: %.0f rows/s\n", median(export_rates));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 2) {
        std::fprintf(stderr, "usage: bench_archive [ARCHIVE.sqlite]\n");
        return 2;
    }
    try {
        bench_import();
        bench_sink();
        if (argc == 2) bench_reader(argv[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_archive: %s\n", e.what());
        return 1;
    }
    return 0;
}
