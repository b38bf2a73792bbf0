// Frame intake speed: bursts of beacons through the window's one road for a decoded frame, with
// the automatic log file on (in a throw-away directory) and the log box growing, with the
// telemetry archive off or on (a fresh file in that directory), and the two per-frame file and
// log-box costs on their own.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <optional>
#include <span>

#include "files.hpp"
#include "frame_report.hpp"
#include "log_page.hpp"
#include "recording_batch.hpp"
#include "talvori_app.hpp"

namespace talvori {
namespace {

constexpr std::size_t BURST = 1000;
constexpr std::size_t LONG_BURST = 10000;

// The reference recording's beacons, repeated to LONG_BURST frames.
const std::vector<DecodedFrame>& burst_frames() {
    static const std::vector<DecodedFrame> frames = [] {
        const FileRead kss = read_file_bytes(TALVORI_SOURCE_DIR
                                             "/resources/2026-09-06_qn5rva_portable_talvori-1.kss");
        std::vector<DecodedFrame> pass;
        decode_recording("pass.kss", kss.bytes, "en", true,
                         [&](const DecodedFrame& f) { pass.push_back(f); });
        std::vector<DecodedFrame> out;
        while (!pass.empty() && out.size() < LONG_BURST)
            out.push_back(pass[out.size() % pass.size()]);
        return out;
    }();
    return frames;
}

// A shown window whose settings, automatic log file and archive lie in a throw-away directory.
struct BenchWindow {
    explicit BenchWindow(bool archive = false) {
        QFile config(dir.filePath("config.json"));
        config.open(QIODevice::WriteOnly);
        config.write(
            QStringLiteral(
                R"({"auto_save": true, "log_file_path": "%1", "archive_enabled": %2, "archive_path": "%3"})")
                .arg(auto_log(), archive ? "true" : "false", dir.filePath("archive.sqlite"))
                .toUtf8());
        config.close();
        window = std::make_unique<TalvoriApp>(nullptr, dir.filePath("config.json").toStdString());
        window->show();
        QApplication::processEvents();
    }
    QString auto_log() const { return dir.filePath("talvori1_telemetry.log"); }

    QTemporaryDir dir;
    std::unique_ptr<TalvoriApp> window;
};

// A burst of frames into a fresh window, the pending layout and painting included: inside a
// frame burst (burst:1) or frame by frame, the plot drawn after every point (burst:0); with
// archive:1 each frame is also stored, committed once at the burst's end.
void burst_of_frames(benchmark::State& state) {
    const bool held = state.range(0) != 0;
    if (burst_frames().size() != LONG_BURST) state.SkipWithError("reference recording missing");
    const std::span frames(burst_frames().data(), static_cast<std::size_t>(state.range(1)));
    for (auto _ : state) {
        state.PauseTiming();
        auto bench = std::make_unique<BenchWindow>(state.range(2) != 0);
        state.ResumeTiming();
        {
            std::optional<TalvoriApp::FrameBurst> burst;
            if (held) burst.emplace(*bench->window);
            for (const DecodedFrame& f : frames) bench->window->_handle_new_frame(f);
        }
        QApplication::processEvents();
        state.PauseTiming();
        bench.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(burst_of_frames)
    ->ArgNames({"burst", "frames", "archive"})
    ->Args({1, BURST, 0})
    ->Args({1, BURST, 1})
    ->Args({0, BURST, 0})
    ->Args({1, LONG_BURST, 0})
    ->Unit(benchmark::kMillisecond);

// One frame on its own, as the link delivers them during a pass, to a window that already
// holds a full plot: the plot is drawn for it; with painted:1 the window repaints too.
void single_frame(benchmark::State& state) {
    BenchWindow bench;
    const std::span frames(burst_frames().data(), BURST);
    {
        TalvoriApp::FrameBurst burst(*bench.window);
        for (const DecodedFrame& f : frames) bench.window->_handle_new_frame(f);
    }
    QApplication::processEvents();
    std::size_t i = 0;
    for (auto _ : state) {
        bench.window->_handle_new_frame(frames[i++ % frames.size()]);
        if (state.range(0)) QApplication::processEvents();
    }
}
BENCHMARK(single_frame)->ArgName("painted")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// One report appended to the automatic log file: open, append, close.
void auto_log_append(benchmark::State& state) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("talvori1_telemetry.log").toStdString();
    const std::string text = format_talvori_log(burst_frames().front(), "en") + "\n\n";
    for (auto _ : state) benchmark::DoNotOptimize(append_file_text(path, text));
}
BENCHMARK(auto_log_append)->Unit(benchmark::kMicrosecond);

// One report appended to a log box that already holds 1,000 of them.
void log_box_append(benchmark::State& state) {
    BenchWindow bench;
    auto* log = bench.window->findChild<LogPage*>("tab_log");
    const QString text = QString::fromStdString(format_talvori_log(burst_frames().front(), "en")) +
                         QStringLiteral("\n\n");
    for (std::size_t i = 0; i < BURST; ++i) log->_append_log(text);
    for (auto _ : state) log->_append_log(text);
}
BENCHMARK(log_box_append)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace talvori
