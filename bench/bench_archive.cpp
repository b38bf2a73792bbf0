// The telemetry archive's speed and size, each figure the median of a few runs:
// - import: a 20,000-beacon recording (.kss) into an empty archive, as `--kss --archive` does it
//   (frames per second), and the archive's size per beacon on disk;
// - the archive sink's cost per frame, in bursts of 1,000 frames each ended by a flush;
// - on a large archive (made by tools/make_archive): opening it and the last 24 hours decimated
//   to 1,000 pixel columns, the whole range decimated, and the CSV export of every beacon.
//
//   bench_archive [ARCHIVE.sqlite]   (without an archive, only the import and the sink)
//   bench_archive --write-recording OUT.kss   (the 20,000-beacon recording, to import by hand)
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <vector>

#include "archive_reader.hpp"
#include "archive_sink.hpp"
#include "bench_timing.hpp"
#include "export.hpp"
#include "files.hpp"
#include "frame_pipeline.hpp"
#include "kiss.hpp"
#include "pass_beacons.hpp"
#include "recording_batch.hpp"
#include "temp_dir.hpp"

namespace {

using namespace talvori;
using namespace talvori::bench;

constexpr int RUNS = 5;
constexpr std::size_t RECORDING_BEACONS = 20'000;
constexpr std::size_t BURST = 1'000;
constexpr std::size_t BURSTS = 20;
constexpr std::size_t COLUMNS = 1'000;
constexpr std::int64_t DAY_MS = 24 * 3600 * 1000;
// 2026-01-01 00:00:00 UTC.
constexpr std::int64_t RECORDING_FIRST_MS = 1'767'225'600'000;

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

// The recording through `--kss`'s path, into the archive at `file` or nowhere.
void import(ByteView content, const std::filesystem::path* file) {
    std::unique_ptr<ArchiveSink> sink;
    FramePipeline pipeline([](const std::string& line) { std::puts(line.c_str()); });
    if (file) {
        sink = open_sink(*file);
        pipeline.add_sink(*sink);
    }
    stream_recording(
        "bench.kss", content, "en", false, [](std::string_view) {},
        [&](const DecodedFrame& record, std::size_t, std::size_t) {
            pipeline.push(record);
            return true;
        });
    if (sink) sink->flush();
}

void bench_import() {
    const Bytes content = recording(RECORDING_BEACONS);
    Runs stored, decoded;
    std::vector<double> bytes_per_beacon;
    for (int run = 0; run < RUNS; ++run) {
        test::TempDir dir;
        const auto file = dir.path() / "archive.sqlite";
        stored.add(time_of([&] { import(content, &file); }));
        // Closed: the write-ahead log is folded into the file.
        bytes_per_beacon.push_back(static_cast<double>(std::filesystem::file_size(file)) /
                                   static_cast<double>(RECORDING_BEACONS));
        decoded.add(time_of([&] { import(content, nullptr); }));
    }
    stored.print_rate("import of 20,000 beacons (.kss)", RECORDING_BEACONS, "frames");
    decoded.print_rate("the same without the archive", RECORDING_BEACONS, "frames");
    std::printf("size on disk: %.0f bytes per beacon\n", Runs::median(bytes_per_beacon));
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
    Runs runs;
    for (std::size_t b = 0; b < BURSTS; ++b) {
        runs.add(time_of([&] {
            for (std::size_t i = 0; i < BURST; ++i) sink->take(frames[b * BURST + i]);
            sink->flush();
        }));
    }
    std::printf(
        "archive sink, per frame in bursts of 1,000 each flushed: %.1f us (%.1f us of "
        "processor time)\n",
        Runs::median(runs.wall) * 1e6 / BURST, Runs::median(runs.cpu) * 1e6 / BURST);
}

void bench_reader(const std::filesystem::path& path) {
    Runs last_day, whole, csv;
    std::int64_t beacons = 0;
    for (int run = 0; run < RUNS; ++run) {
        std::optional<ArchiveReader> reader;
        last_day.add(time_of([&] {
            reader.emplace(path);
            const auto span = reader->beacon_span();
            if (span) reader->decimate({span->to_ms - DAY_MS, span->to_ms}, COLUMNS);
        }));
        whole.add(time_of([&] {
            if (const auto span = reader->beacon_span()) reader->decimate(*span, COLUMNS);
        }));
        std::FILE* sink = std::fopen("/dev/null", "w");
        csv.add(time_of([&] { beacons = export_beacons(*reader, {}, ExportFormat::csv, sink); }));
        std::fclose(sink);
    }
    std::printf("%s: %lld beacons, %.0f bytes per beacon\n", path.string().c_str(),
                static_cast<long long>(beacons),
                static_cast<double>(std::filesystem::file_size(path)) /
                    static_cast<double>(std::max<std::int64_t>(beacons, 1)));
    last_day.print_ms("open + last 24 hours decimated");
    whole.print_ms("whole range decimated");
    csv.print_rate("CSV export", static_cast<double>(beacons), "rows");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 3 || (argc == 3 && std::string_view(argv[1]) != "--write-recording")) {
        std::fprintf(stderr,
                     "usage: bench_archive [ARCHIVE.sqlite]\n"
                     "       bench_archive --write-recording OUT.kss\n");
        return 2;
    }
    try {
        if (argc == 3) {
            const Bytes content = recording(RECORDING_BEACONS);
            write_file_atomically(
                argv[2], {reinterpret_cast<const char*>(content.data()), content.size()}, 0644);
            return 0;
        }
        bench_import();
        bench_sink();
        if (argc == 2) bench_reader(argv[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_archive: %s\n", e.what());
        return 1;
    }
    return 0;
}
