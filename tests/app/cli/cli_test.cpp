// The command line, run as a user runs it: a child process, its output and exit status.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "builtin_frames.hpp"
#include "child_process.hpp"
#include "temp_dir.hpp"

namespace talvori {
namespace {

using test::run_process;

test::ProcessResult cli(const std::vector<std::string>& args) {
    return run_process(TALVORI_EXE, args);
}

// Resumes one character after each match, so overlapping occurrences are counted too.
std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
}

// The self-test runs two built-in frames one after the other; each heading and its Origin line
// must appear in that order, with the first heading at offset 0.
TEST(Cli, SelfTestPrintsBothReportsInOrder) {
    const auto r = cli({"--cli-test"});
    EXPECT_EQ(r.status, 0);
    const auto first = r.out.find("[*] Executando verificação com Frame Real LEOP:\n====");
    const auto leop = r.out.find("   Origin: LEOP-Test  |  Raw Size: 216B  |  Unwrapped: 213B");
    const auto second =
        r.out.find("=\n\n[*] Executando verificação com Vetor Oficial (215 bytes):\n====");
    const auto vector =
        r.out.find("   Origin: Official-Test  |  Raw Size: 215B  |  Unwrapped: 215B");
    EXPECT_EQ(first, 0u);
    EXPECT_LT(first, leop);
    EXPECT_LT(leop, second);
    EXPECT_LT(second, vector);
    EXPECT_TRUE(r.out.ends_with(
        "======================================================================\n"));
}

// The self-test runs in place of the listening mode: two reports, and no connection attempted.
TEST(Cli, SelfTestWinsOverOtherActions) {
    const auto r = cli({"--cli-test", "--listen-agwpe", "C0 00 85"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(count(r.out, "[*] Executando"), 2u);
    EXPECT_EQ(r.out.find("Connecting"), std::string::npos);
}

// A run does one thing: two modes given together are a usage error that names them.
TEST(Cli, TwoModesAtOnceAreRefused) {
    // The error names both modes in a fixed order, not the order given: "--listen-kiss
    // --listen-agwpe" is reported as "--listen-agwpe and --listen-kiss".
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--kss", "k.kss", "--archive", "a.sqlite", "--export", "f.csv"}, "--kss and --export"},
        {{"--export", "f.csv", "--listen-kiss"}, "--listen-kiss and --export"},
        {{"--listen-kiss", "--listen-agwpe"}, "--listen-agwpe and --listen-kiss"},
        {{"--passes", "--export", "f.csv"}, "--export and --passes"},
        {{"--outbox", "--kss", "k.kss"}, "--kss and --outbox"},
        {{"--archive-init", "postgresql://127.0.0.1:1/x", "--kss", "k.kss"},
         "--kss and --archive-init"},
    };
    for (const auto& [args, named] : cases) {
        const auto r = cli(args);
        EXPECT_EQ(r.status, 2) << named;
        EXPECT_EQ(r.err, "error: " + named + " cannot be used together\n");
        EXPECT_EQ(r.out, "");
    }
}

// Standard output on a full disk: one line on standard error and status 1.
TEST(Cli, AWriteErrorOnStandardOutputFailsTheRun) {
    const test::TempDir dir;
    const std::string archive = (dir.path() / "a.sqlite").string();
    // Fills an archive first so that --passes and --outbox have data to print.
    ASSERT_EQ(cli({"--kss", TALVORI_REFERENCE_KSS, "--archive", archive, "--json"}).status, 0);
    const std::vector<std::vector<std::string>> cases = {
        {"--kss", TALVORI_REFERENCE_KSS},   {"--kss", TALVORI_REFERENCE_KSS, "--json"},
        {std::string(FULL_TEST_FRAME)},     {"--cli-test"},
        {"--passes", "--archive", archive}, {"--outbox", "--archive", archive},
    };
    for (const auto& args : cases) {
        // Every write to /dev/full fails with no space left; exec puts the program in the shell's
        // place, so the status returned is the program's own.
        std::vector<std::string> shell = {"-c", "exec \"$0\" \"$@\" >/dev/full", TALVORI_EXE};
        shell.insert(shell.end(), args.begin(), args.end());
        const auto r = run_process("/bin/sh", shell);
        EXPECT_EQ(r.status, 1) << args.front();
        EXPECT_EQ(r.err, "[-] Write error on standard output: No space left on device\n")
            << args.front();
    }
}

TEST(Cli, DecodesOneHexFrame) {
    // A bare hex argument is decoded as one frame with the origin CLI-Manual.
    const auto r = cli({std::string(FULL_TEST_FRAME)});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("   Origin: CLI-Manual  |  Raw Size: 215B"), std::string::npos);
    EXPECT_NE(r.out.find("   • Battery Voltage:    14.880 V (14880 mV)"), std::string::npos);
}

TEST(Cli, ShortAndEmptyFrames) {
    // A frame that is too short, or only spaces, is rejected but is not a failure: status 0, with
    // the rejection line after a UTC time.
    for (const char* text : {"C0 00 85", "   "}) {
        const auto r = cli({text});
        EXPECT_EQ(r.status, 0);
        EXPECT_TRUE(r.out.ends_with(
            " UTC] [-] Frame rejected: length less than 5 bytes after KISS unwrap.\n"))
            << r.out;
    }
}

TEST(Cli, InvalidHexEndsWithStatusOne) {
    // An odd number of digits or a non-hex character is bad hex: a single line and status 1.
    for (const char* text : {"abc", "C0 0G"}) {
        const auto r = cli({text});
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.out.starts_with("[-] Hex inválido: ")) << r.out;
        EXPECT_EQ(count(r.out, "\n"), 1u);
    }
}

TEST(Cli, ParseErrorsGiveUsageOnStderrAndStatusTwo) {
    // Unknown options, two frames, ports that are not plain decimal, and flags given a value are
    // all usage errors, with nothing on stdout.
    for (const auto& args :
         std::vector<std::vector<std::string>>{{"--bogus"},
                                               {"AA", "BB"},
                                               {"--port", "abc", "--listen-kiss"},
                                               {"--port", "0x1F41", "--listen-kiss"},
                                               {"--port", "1e3", "--listen-kiss"},
                                               {"--port", "80.0", "--listen-kiss"},
                                               {"--port= 8001", "--listen-kiss"},
                                               {"--cli-test=false"},
                                               {"--cli-test=0"},
                                               {"--listen-kiss=no"},
                                               {"--gui=off", "--cli-test"}}) {
        const auto r = cli(args);
        EXPECT_EQ(r.status, 2) << args[0];
        EXPECT_TRUE(r.out.empty());
        EXPECT_NE(r.err.find("Usage: talvori1_decoder"), std::string::npos);
    }
}

TEST(Cli, HelpShowsThePortugueseOptions) {
    const auto r = cli({"--help"});
    EXPECT_EQ(r.status, 0);
    // The help text is in Portuguese; each of these lines must appear in it.
    for (const char* text :
         {"Talvori-1 Telemetry Decoder & Ground Station Monitor",
          "Frame em hexadecimal a decodificar via CLI.",
          "Escuta via AGWPE/SoundModem (CLI, sem timeout)", "Escuta via KISS TCP (CLI)",
          "Host do servidor (padrão: 127.0.0.1)",
          "Porta do servidor (8100 para AGWPE, 8001 para KISS)",
          "Executa testes de verificação no terminal", "Força a abertura da Interface Gráfica"}) {
        EXPECT_NE(r.out.find(text), std::string::npos) << text;
    }
}

// A copy of the program without its window module beside it (as a build without the window):
// the notice, then the terminal mode that was asked for.
TEST(Cli, WithoutTheWindowModulePrintsTheNotice) {
    // A directory per process, so parallel runs cannot share it; the copy placed there has no
    // window module next to it.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("talvori_cli_alone_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::filesystem::path alone = dir / "talvori1_decoder";
    std::filesystem::copy_file(TALVORI_EXE, alone,
                               std::filesystem::copy_options::overwrite_existing);
    // With no arguments and no window, the notice is the whole output, with status 0.
    const auto none = run_process(alone.string(), {});
    EXPECT_EQ(none.status, 0);
    EXPECT_EQ(
        none.out,
        "[-] Interface gráfica indisponível (Qt 6 Widgets não encontrado). Executando em modo "
        "terminal (CLI).\n");
    // --gui falls back the same way: the notice first, then the self-test runs anyway.
    const auto gui_test = run_process(alone.string(), {"--gui", "--cli-test"});
    EXPECT_TRUE(gui_test.out.starts_with(none.out));
    EXPECT_EQ(count(gui_test.out, "[*] Executando"), 2u);
    std::filesystem::remove_all(dir);
}

class KssFile : public ::testing::Test {
  protected:
    // A path per process; TearDown removes it even when an expectation fails.
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("talvori_cli_" + std::to_string(getpid()) + ".kss");
    void TearDown() override { std::filesystem::remove(path); }
    // Binary mode keeps the bytes exactly as given, zeros and 0xC0 included.
    void write(const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
};

TEST_F(KssFile, DecodesEveryBeaconWithItsRecordedTime) {
    // 0xC0 marks the start and end of each KISS frame.
    const std::string fend = "\xC0";
    // 1788703402000 ms = 2026-09-06 14:03:22 UTC, big-endian.
    const std::string stamp =
        fend + "\x09" + std::string("\x00\x00\x01\xA0\x77\x07\xE8\x10", 8) + fend;
    // A data frame, command byte zero, whose payload starts with the TL1.0 signature followed by
    // 20 bytes.
    const std::string beacon =
        fend + std::string(1, '\0') + "TL1.0" + std::string(20, '\x01') + fend;
    // Between the two beacons lies a data frame without the signature, which must not be counted;
    // both beacons take the one stamp.
    write(stamp + beacon + fend + std::string("\x00other", 6) + fend + beacon);
    const auto r = cli({"--kss", path.string()});
    EXPECT_EQ(r.status, 0);
    const std::string name = path.filename().string();
    // The size is the stamp, two beacons and the 8 bytes of the middle frame with its two
    // delimiters.
    EXPECT_TRUE(r.out.starts_with("📂 [LOADED .KSS FILE]: " + name + " (" +
                                  std::to_string(stamp.size() + 2 * beacon.size() + 8) +
                                  " bytes)\n"
                                  "🎯 Total Talvori-1 frames detected: 2\n"
                                  "⏱️ SoundModem Timestamps (KISS CMD 0x09): DETECTED (Real "
                                  "satellite pass timestamps)\n"
                                  "🔄 Propagate to Dashboard/Plots/Sensors: NO (Inspection only)\n" +
                                  std::string(70, '=') + "\n\n--- [ FRAME #1 OF 2 ] ---\n"))
        << r.out;
    EXPECT_NE(r.out.find("\n\n--- [ FRAME #2 OF 2 ] ---\n"), std::string::npos);
    // Both frames show the same time, taken from the single stamp.
    EXPECT_EQ(count(r.out, "] 2026-09-06 14:03:22 UTC ("), 2u);
    // The origin names the file and the frame's number within it.
    EXPECT_NE(r.out.find("   Origin: KSS:" + name + ":#2  |"), std::string::npos);
}

TEST_F(KssFile, ReportsMissingFramesAndReadErrors) {
    // A file without the signature gives status 1 and a message naming the file.
    write("no beacon here");
    const auto empty = cli({"--kss", path.string()});
    EXPECT_EQ(empty.status, 1);
    EXPECT_EQ(empty.out, "[-] No frame with Talvori-1 signature (TL1.0) was detected in file: " +
                             path.filename().string() + "\n");
    // These read errors give the system's message without the path, unlike the read errors of
    // --audio.
    const auto missing = cli({"--kss", path.string() + ".missing"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "[-] Read error: No such file or directory\n");
    const auto dir = cli({"--kss", path.parent_path().string()});
    EXPECT_EQ(dir.out, "[-] Read error: Is a directory\n");
    EXPECT_EQ(dir.status, 1);
}

TEST(Cli, DecodesTheReferenceRecording) {
    // The reference recording has 42 frames, all with the same AX.25 framing.
    const auto r = cli({"--kss", TALVORI_REFERENCE_KSS});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("🎯 Total Talvori-1 frames detected: 42\n"), std::string::npos);
    EXPECT_EQ(count(r.out, "Framing: AX.25 (SRC=QT7KNX DST=CQ CTRL=0x03 PID=0xF0)"), 42u);
    // Every beacon carries its recorded time, the escaped stamp included: a strictly rising pass.
    std::vector<std::string> times;
    for (auto p = r.out.find("📡 [TELEMETRY RECEPTION] "); p != std::string::npos;
         p = r.out.find("📡 [TELEMETRY RECEPTION] ", p + 1)) {
        // Takes the 23 characters after each heading, a time to the millisecond whose text order
        // is its time order.
        times.push_back(r.out.substr(p + std::string("📡 [TELEMETRY RECEPTION] ").size(), 23));
    }
    ASSERT_EQ(times.size(), 42u);
    EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
    // Sorted with no two neighbours equal means strictly rising.
    EXPECT_EQ(std::adjacent_find(times.begin(), times.end()), times.end());
    EXPECT_TRUE(times.front().starts_with("2026-09-06 14:03:"));
    EXPECT_TRUE(times.back().starts_with("2026-09-06 14:1"));
}

}  // namespace
}  // namespace talvori
