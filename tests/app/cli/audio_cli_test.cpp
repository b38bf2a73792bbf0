// --audio end to end: the project's modulator writes beacons into an audio file or a pipe, the
// program decodes them with its built-in modem and reports, prints and stores them as it does a
// recording's frames, with the signal's quality beside each. --listen-audio: the same beacons
// played into a private audio server's null sink, captured live from its monitor.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "beacon_builder.hpp"
#include "child_process.hpp"
#include "frame_decoder.hpp"
#include "g3ruh_modulator.hpp"
#include "poll_until.hpp"
#include "pulse_server.hpp"
#include "sqlite.hpp"
#include "temp_dir.hpp"
#include "time_text.hpp"
#include "wav_file.hpp"

namespace talvori {
namespace {

using test::run_process;

// Runs the built program with these arguments and returns its exit status and captured output; the
// checks on r.status, r.out and r.err below all rest on it.
test::ProcessResult cli(const std::vector<std::string>& args) {
    return run_process(TALVORI_EXE, args);
}

// Splits at newlines; a final newline adds no empty element, so with --json the element count
// equals the number of frames printed.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Three beacons that differ only in boot count (1, 2, 3) and uptime (60, 120, 180 s), so each
// decoded line can be matched to its frame through bootcount == i + 1.
std::vector<Bytes> beacons() {
    std::vector<Bytes> frames;
    for (std::uint16_t boot = 1; boot <= 3; ++boot) {
        frames.push_back(tools::ax25_ui_frame(
            "CQ", "TLV1",
            tools::beacon_payload(
                {.bootcount = boot, .battery_mv = 7400, .uptime_sec = 60u * boot})));
    }
    return frames;
}

// Beacons modulated at 48 kHz into a WAV file; last_bits: the sample of each frame's last bit.
class AudioCli : public ::testing::Test {
  protected:
    // Modulates every frame at 48000 Hz into a WAV file in the temporary directory and fills
    // last_bits as it does so, so heard_at gives nothing useful until write has run.
    std::filesystem::path write(const std::string& name) {
        const auto path = dir.path() / name;
        EXPECT_TRUE(tools::write_audio_file(path, modulate_g3ruh(frames, {}, &last_bits), 48000));
        return path;
    }
    // Where a frame heard at the last bit's sample falls, from start.
    RxTime heard_at(RxTime start, std::size_t i) const {
        // Turns a sample index into milliseconds at 48000 Hz, rounded to the nearest one: a last
        // bit at sample 96024 gives 96024 * 1000 / 48000 = 2000.5, which llround makes 2001 ms
        // after start.
        return start + std::chrono::milliseconds(std::llround(last_bits[i] * 1000.0 / 48000.0));
    }

    // Holds every audio file and archive one test writes.
    test::TempDir dir;
    const std::vector<Bytes> frames = beacons();
    // Empty until write runs; one entry per frame afterwards, in frame order.
    std::vector<double> last_bits;
};

TEST_F(AudioCli, AFileIsReportedFrameByFrameAtTheTimesItsNameGives) {
    // The name carries the recording's start with dashes for the time's colons; no --audio-start
    // is given, so the start can only come from the name.
    const auto path = write("satnogs_8123456_2026-09-06T14-03-22.wav");
    const auto r = cli({"--audio", path.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // The same instant in ISO 8601 UTC; each frame's expected time is this plus the offset of its
    // last bit.
    const RxTime start = *parse_time_iso_utc("2026-09-06T14:03:22Z");
    const std::string label = "AUDIO:" + path.filename().string();
    // Header block: file name and sample rate, the start to the millisecond, the inspection-only
    // notice, then a 70-character rule.
    std::string expected =
        "📂 [LOADED AUDIO FILE]: " + path.filename().string() +
        " (48000 Hz)\n⏱️ Recording start: 2026-09-06T14:03:22.000Z\n🔄 Propagate to "
        "Dashboard/Plots/Sensors: NO (Inspection only)\n" +
        std::string(70, '=');
    // Each frame block is built with the same formatting function a link frame goes through, so
    // the audio path must produce that report byte for byte.
    for (std::size_t i = 0; i < frames.size(); ++i) {
        expected += "\n\n--- [ FRAME #" + std::to_string(i + 1) + " ] ---\n";
        // The report exactly as a link frame's, at the time of its last bit.
        expected += parse_talvori_frame(frames[i], label, heard_at(start, i)).formatted_log;
    }
    // The count line ends the output; stdout must match all of it exactly, with nothing on stderr.
    expected += "\n\n🎯 Frames decoded from the audio: 3\n";
    EXPECT_EQ(r.out, expected);
}

TEST_F(AudioCli, JsonLinesAndTheArchiveCarryTheSignalQuality) {
    // No time in this name, so the start comes from --audio-start alone.
    const auto path = write("pass.flac.wav");
    const std::string archive = (dir.path() / "a.sqlite").string();
    // With --json each frame is one line on stdout, and --archive also stores it under the
    // station's name.
    const auto r = cli({"--audio", path.string(), "--audio-start", "2026-01-02T03:04:05Z", "--json",
                        "--archive", archive, "--station", "PY2XYZ"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto lines = lines_of(r.out);
    ASSERT_EQ(lines.size(), frames.size());
    const RxTime start = *parse_time_iso_utc("2026-01-02T03:04:05Z");
    Database db(archive, Database::Mode::read_only);
    // Rows ordered by reception time line up with the JSON lines, which come in frame order at
    // rising times.
    Statement stored(db,
                     "SELECT received_ms, time_origin, ebn0_db, level_dbfs, dc_offset, fixed_bits, "
                     "decoder FROM reception ORDER BY received_ms");
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto j = nlohmann::json::parse(lines[i]);
        EXPECT_EQ(j["source"], "AUDIO:pass.flac.wav");
        EXPECT_EQ(j["time_origin"], "recorded");
        // At the frame's last bit, within the bit's own length and the millisecond's rounding.
        const std::int64_t heard = heard_at(start, i).time_since_epoch().count();
        const std::int64_t said =
            parse_time_iso_utc(j["time_utc"].get<std::string>())->time_since_epoch().count();
        // One millisecond of slack, as the program's stamp and heard_at each round to whole
        // milliseconds.
        EXPECT_LE(std::abs(said - heard), 1) << i;
        EXPECT_EQ(j["bootcount"], i + 1);
        const auto& q = j["quality"];
        // The modulated signal has no noise, so its Eb/N0 is high; 15 dB is only a floor.
        EXPECT_GT(q["ebn0_db"].get<double>(), 15);
        EXPECT_NEAR(q["level_dbfs"].get<double>(), -9.3, 3);  // the modulator's level
        EXPECT_NEAR(q["dc_offset"].get<double>(), 0, 0.05);
        // Zero fixed bits: each frame passed its check without correcting any bit.
        EXPECT_EQ(q["fixed_bits"], 0);
        EXPECT_FALSE(q["decoder"].get<std::string>().empty());
        // The quality object holds exactly these five fields.
        EXPECT_EQ(q.size(), 5u);

        ASSERT_TRUE(stored.step());
        // The archive stores the same millisecond and the same quality values the JSON line gives.
        EXPECT_EQ(stored.column_int(0), said);
        EXPECT_EQ(stored.column_int(1), int(TimeOrigin::recorded));
        EXPECT_DOUBLE_EQ(stored.column_double(2), q["ebn0_db"].get<double>());
        EXPECT_DOUBLE_EQ(stored.column_double(3), q["level_dbfs"].get<double>());
        EXPECT_DOUBLE_EQ(stored.column_double(4), q["dc_offset"].get<double>());
        EXPECT_EQ(stored.column_int(5), 0);
        EXPECT_EQ(stored.column_text(6), q["decoder"]);
    }
    // No rows beyond the three frames.
    EXPECT_FALSE(stored.step());
}

// Without a time in its name or --audio-start, frames carry none, as a recording's unstamped
// frames: the clock stands in.
TEST_F(AudioCli, AFileWithoutAStartGivesUnstampedFrames) {
    const auto path = write("pass.wav");
    const auto r = cli({"--audio", path.string(), "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto lines = lines_of(r.out);
    ASSERT_EQ(lines.size(), frames.size());
    for (const std::string& line : lines) {
        const auto j = nlohmann::json::parse(line);
        // Frames stamped by the clock rather than by the recording are marked manual.
        EXPECT_EQ(j["time_origin"], "manual");
        EXPECT_TRUE(j.contains("quality"));
    }
}

// Raw PCM through a pipe: the frames come as they are found, stamped with the clock, until the
// input ends.
TEST_F(AudioCli, RawPcmOnStandardInputIsDecodedUntilItEnds) {
    const std::vector<std::int16_t> pcm = modulate_g3ruh(frames);
    // Raw PCM has no header to give its rate, so --rate must be given with "-".
    test::ChildProcess child({TALVORI_EXE, "--audio", "-", "--rate", "48000", "--json"}, true);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(pcm.data());
    // In uneven pieces, one of them odd-sized: a sample may straddle two writes.
    const std::size_t size = pcm.size() * 2;
    for (std::size_t at = 0; at < size;) {
        const std::size_t n = std::min<std::size_t>(size - at, 7777);
        ASSERT_TRUE(child.write_stdin(ByteView(bytes + at, n)));
        at += n;
    }
    // Closing standard input ends the audio; the program then reports the end and exits.
    child.close_stdin();
    const auto status = child.wait_exit();
    ASSERT_TRUE(status);
    // Collects whatever output is left after exit so out() and err() are complete.
    child.finish_output();
    EXPECT_EQ(*status, 0) << child.err();
    const auto lines = lines_of(child.out());
    ASSERT_EQ(lines.size(), frames.size()) << child.out();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto j = nlohmann::json::parse(lines[i]);
        EXPECT_EQ(j["source"], "AUDIO:stdin");
        // Frames from the pipe are stamped live, unlike a file's recorded time.
        EXPECT_EQ(j["time_origin"], "live");
        EXPECT_EQ(j["bootcount"], i + 1);
        EXPECT_EQ(j["quality"]["fixed_bits"], 0);
    }
    // The end notice goes to stderr, leaving stdout to the JSON lines only.
    EXPECT_NE(child.err().find("[*] End of the audio of AUDIO:stdin."), std::string::npos);
}

TEST_F(AudioCli, ASoundCardIsListenedToUntilInterruptedAndItsFramesStored) {
    // Skips rather than fails where the server program cannot be found.
    if (test::PulseServer::program().empty()) {
        GTEST_SKIP() << "the pulseaudio program is not installed (Debian: pulseaudio)";
    }
    // Private server whose null sink tl1 runs at 48000 Hz; its source tl1.monitor carries what is
    // played into tl1.
    test::PulseServer server("tl1", 48000);
    const auto wav = write("beacons.wav");
    const auto archive = dir.path() / "live.sqlite";
    test::ChildProcess listener({TALVORI_EXE, "--listen-audio", "tl1.monitor", "--json",
                                 "--archive", archive.string(), "--station", "PY2XYZ"});
    // Playback has to wait until the listener says it is capturing, or the first frames would be
    // missed; it waits at most 10 s.
    ASSERT_TRUE(test::poll_until(
        [&] {
            return listener.err().find("[+] Listening to AUDIO:tl1.monitor!") != std::string::npos;
        },
        std::chrono::seconds(10)))
        << listener.err() << server.log();
    const test::ProcessResult played =
        run_process("/usr/bin/paplay", {"--device=tl1", wav.string()});
    ASSERT_EQ(played.status, 0) << played.err;
    // One newline per frame on stdout, within 20 s, before the listener is interrupted.
    ASSERT_TRUE(listener.wait_for_output("\n", int(frames.size()), std::chrono::seconds(20)))
        << listener.out() << listener.err();
    // A live capture has no end of input; only the interrupt stops it.
    listener.send_signal(SIGINT);
    const auto status = listener.wait_exit();
    ASSERT_TRUE(status);
    listener.finish_output();
    ASSERT_TRUE(WIFEXITED(*status)) << listener.err();
    // The listener exits by itself with 128 plus the signal number instead of being killed by the
    // signal.
    EXPECT_EQ(WEXITSTATUS(*status), 128 + SIGINT) << listener.err();
    const auto lines = lines_of(listener.out());
    ASSERT_EQ(lines.size(), frames.size()) << listener.out();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto j = nlohmann::json::parse(lines[i]);
        EXPECT_EQ(j["source"], "AUDIO:tl1.monitor");
        EXPECT_EQ(j["time_origin"], "live");
        EXPECT_EQ(j["bootcount"], i + 1);
    }
    Database db(archive, Database::Mode::read_only);
    // Every stored live frame carries its Eb/N0, so each of the three rows has one.
    EXPECT_EQ(query_int(db, "SELECT count(*) FROM reception WHERE ebn0_db IS NOT NULL"),
              std::int64_t(frames.size()));
}

// The headless station listens to the sound card its settings file names, as the window would.
TEST_F(AudioCli, TheHeadlessStationListensToTheSoundCardItsSettingsName) {
    if (test::PulseServer::program().empty()) {
        GTEST_SKIP() << "the pulseaudio program is not installed (Debian: pulseaudio)";
    }
    test::PulseServer server("tl1", 48000);
    const auto wav = write("beacons.wav");
    const auto config = dir.path() / "config.json";
    // The station takes its connection type, device and rate from this file instead of from
    // command-line options.
    std::ofstream(config)
        << R"({"connection_type": "audio", "audio_device": "tl1.monitor", )"
        << R"("audio_rate": 48000, "archive_enabled": false, "auto_save": false})";
    test::ChildProcess station({TALVORI_EXE, "--headless", "--config", config.string()});
    // Playback must follow this line, or frames played earlier would be missed.
    ASSERT_TRUE(station.wait_for_output("[+] Listening to AUDIO:tl1.monitor!"))
        << station.out() << station.err() << server.log();
    const test::ProcessResult played =
        run_process("/usr/bin/paplay", {"--device=tl1", wav.string()});
    ASSERT_EQ(played.status, 0) << played.err;
    // Three occurrences of the source field mean all three frames were printed.
    ASSERT_TRUE(station.wait_for_output("\"source\":\"AUDIO:tl1.monitor\"", int(frames.size()),
                                        std::chrono::seconds(20)))
        << station.out() << station.err();
    // SIGTERM ends the headless station with status 0, unlike the interrupt status of
    // --listen-audio.
    station.send_signal(SIGTERM);
    const auto status = station.wait_exit();
    ASSERT_TRUE(status);
    ASSERT_TRUE(WIFEXITED(*status)) << station.out();
    EXPECT_EQ(WEXITSTATUS(*status), 0) << station.out();
}

TEST_F(AudioCli, BadAudioAndMisusedOptionsAreOneClearLine) {
    // Builds a path inside the temporary directory.
    const auto p = [&](const char* name) { return (dir.path() / name).string(); };
    std::ofstream(p("text.wav")) << "this is not audio at all, only a few words of text\n";
    std::ofstream(p("empty.wav"));
    std::filesystem::create_directory(p("directory.wav"));
    // A named pipe, among the plain text, zero-length file and directory that must each fail to
    // read.
    ASSERT_EQ(::mkfifo(p("fifo.wav").c_str(), 0600), 0);
    const auto whole = write("truncated.wav");
    // Cuts a valid WAV in half, so its header promises more samples than the file holds.
    std::filesystem::resize_file(whole, std::filesystem::file_size(whole) / 2);
    for (const char* name :
         {"text.wav", "empty.wav", "directory.wav", "fifo.wav", "truncated.wav", "missing.wav"}) {
        // Each bad file fails at run time: status 1, one "[-] Read error" line naming the path on
        // stdout, nothing on stderr.
        const auto r = cli({"--audio", p(name)});
        EXPECT_EQ(r.status, 1) << name;
        EXPECT_EQ(r.err, "");
        const auto lines = lines_of(r.out);
        ASSERT_EQ(lines.size(), 1u) << r.out;
        EXPECT_TRUE(lines[0].starts_with("[-] Read error: " + p(name) + ": ")) << lines[0];
    }
    // Misused options are usage errors instead: status 2 and a single "error:" line on stderr.
    const std::pair<std::vector<std::string>, std::string> misuse[] = {
        {{"--audio", "-"}, "--audio - needs --rate HZ (raw s16le mono PCM on standard input)"},
        {{"--audio", p("text.wav"), "--rate", "48000"},
         "--rate is only for --audio - (raw PCM on standard input) and --listen-audio"},
        {{"--audio", p("text.wav"), "--audio-start", "yesterday"},
         "--audio-start: not an ISO 8601 UTC time: yesterday"},
        {{"--audio", "-", "--rate", "48000", "--audio-start", "2026-01-02T03:04:05Z"},
         "--audio-start is only for --audio FILE"},
        {{"--audio", p("text.wav"), "--kss", "k.kss"}, "--kss and --audio cannot be used together"},
    };
    for (const auto& [args, says] : misuse) {
        const auto r = cli(args);
        EXPECT_EQ(r.status, 2) << says;
        EXPECT_EQ(r.err, "error: " + says + "\n");
    }
    // Rate zero gets past option parsing but is refused when the audio opens: status 1, with the
    // supported range in the message.
    const auto zero = cli({"--audio", "-", "--rate", "0"});
    EXPECT_EQ(zero.status, 1);
    EXPECT_EQ(zero.out, "[-] -: sample rate 0 Hz is not supported (22050 to 192000 Hz)\n");
    // Standard input that cannot be read (a directory): its error line, and a failure's status.
    const auto unreadable =
        run_process("/bin/sh", {"-c", "exec \"$0\" --audio - --rate 48000 < /", TALVORI_EXE});
    EXPECT_EQ(unreadable.status, 1) << unreadable.out;
    EXPECT_NE(unreadable.out.find("[-] Audio error: -: "), std::string::npos) << unreadable.out;
}

}  // namespace
}  // namespace talvori
