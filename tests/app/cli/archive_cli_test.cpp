// The command line's archive: --kss with --archive stores a recording once, --passes and
// --export read it back, --json prints one JSON object a line with the text report's values.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "child_process.hpp"
#include "schema.hpp"
#include "temp_dir.hpp"

namespace talvori {
namespace {

using test::run_process;

// A file size limit (in the shell's 512-byte blocks) above the archive's shared-memory index
// (32 KiB) and below the write-ahead log that a recording's batch needs.
constexpr int FILE_SIZE_LIMIT_BLOCKS = 72;

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(ArchiveCli, ARecordingImportedTwiceIsStoredOnceAndReadBackAsPassesAndExport) {
    test::TempDir dir;
    const std::string archive = (dir.path() / "a.sqlite").string();
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(run_process(TALVORI_EXE, {"--kss", TALVORI_REFERENCE_KSS, "--archive", archive,
                                            "--station", "PY2XYZ"})
                      .status,
                  0);
    const auto passes = run_process(TALVORI_EXE, {"--passes", "--archive", archive});
    EXPECT_EQ(passes.status, 0);
    EXPECT_NE(passes.out.find("2026-09-06T14:03:23.022Z  2026-09-06T14:12:57.179Z  00:09:34"
                              "       42          42"),
              std::string::npos)
        << passes.out;
    EXPECT_NE(passes.out.find("\n1 passes\n"), std::string::npos);

    const auto all = run_process(TALVORI_EXE, {"--export", "-", "--archive", archive});
    EXPECT_EQ(lines_of(all.out).size(), 42u);
    // A bare date as the end means the whole day.
    const auto day = run_process(TALVORI_EXE, {"--export", "-", "--archive", archive, "--from",
                                               "2026-09-06", "--to", "2026-09-06"});
    EXPECT_EQ(lines_of(day.out).size(), 42u);
    const auto part =
        run_process(TALVORI_EXE, {"--export", "-", "--archive", archive, "--from",
                                  "2026-09-06T14:03:24Z", "--to", "2026-09-06T14:04"});
    ASSERT_FALSE(part.out.empty());
    for (const auto& line : lines_of(part.out)) {
        const std::string t = nlohmann::json::parse(line)["time_utc"];
        EXPECT_GE(t, "2026-09-06T14:03:24");
        EXPECT_LE(t, "2026-09-06T14:04:00.000Z");
    }

    EXPECT_EQ(run_process(TALVORI_EXE, {"--passes"}).status, 2);
    EXPECT_EQ(run_process(TALVORI_EXE, {"--export", "x.txt", "--archive", archive}).status, 2);
    EXPECT_EQ(
        run_process(TALVORI_EXE, {"--passes", "--archive", archive, "--from", "today"}).status, 2);
}

TEST(ArchiveCli, AnArchiveThatCannotBeOpenedIsOneLineAndTheReportGoesOn) {
    const auto r = run_process(
        TALVORI_EXE, {"--kss", TALVORI_REFERENCE_KSS, "--archive", "/nonexistent/dir/a.sqlite"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("[-] Telemetry archive unavailable, frames are not stored: cannot open "
                          "/nonexistent/dir/a.sqlite: ",
                          0),
              0u);
    EXPECT_NE(r.out.find("--- [ FRAME #42 OF 42 ] ---"), std::string::npos);
}

// A failed export leaves the file it would replace as it was, and nothing beside it.
TEST(ArchiveCli, AFailedExportKeepsTheFileItWouldReplace) {
    test::TempDir dir;
    const auto broken = dir.path() / "broken.sqlite";
    const auto csv = dir.path() / "beacons.csv";
    std::ofstream(broken) << std::string(8192, 'x');
    std::ofstream(csv) << "kept\n";
    const auto r =
        run_process(TALVORI_EXE, {"--export", csv.string(), "--archive", broken.string()});
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_TRUE(r.out.starts_with("[-] Export failed: ")) << r.out;
    std::stringstream content;
    content << std::ifstream(csv).rdbuf();
    EXPECT_EQ(content.str(), "kept\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              2);
}

// A FIFO would block the reading commands for ever: refused, like anything not a regular file.
// A reading command never creates the archive it was given.
TEST(ArchiveCli, ReadingCommandsNeedAnArchiveThatIsARegularFile) {
    test::TempDir dir;
    const std::string fifo = (dir.path() / "fifo.sqlite").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--export", "-", "--archive", fifo},
          {"--passes", "--archive", fifo},
          {"--outbox", "--archive", fifo}}) {
        const auto r = run_process(TALVORI_EXE, args);
        EXPECT_EQ(r.status, 1) << args.front();
        EXPECT_NE(r.out.find(": not a regular file"), std::string::npos) << r.out << r.err;
    }
    const std::string typo = (dir.path() / "typo.sqlite").string();
    const auto r = run_process(TALVORI_EXE, {"--outbox", "--archive", typo});
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(std::filesystem::exists(typo));
}

// Another writer holds the archive's lock longer than a moment: the import waits for it and
// stores every frame.
TEST(ArchiveCli, AnImportWaitsForAnotherWritersLock) {
    test::TempDir dir;
    const std::string archive = (dir.path() / "a.sqlite").string();
    ASSERT_EQ(run_process(TALVORI_EXE, {"--kss", TALVORI_REFERENCE_KSS, "--archive", archive,
                                        "--station", "S1", "--json"})
                  .status,
              0);
    const std::unique_ptr<Database> holder = open_archive(archive);
    holder->exec("BEGIN IMMEDIATE");
    test::ChildProcess cli(
        {TALVORI_EXE, "--kss", TALVORI_REFERENCE_KSS, "--archive", archive, "--station", "S2"});
    ASSERT_TRUE(cli.wait_for_output("--- [ FRAME #1 OF 42 ] ---")) << cli.err();
    // The import now waits on the lock; held for longer than a short wait would last.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    holder->exec("COMMIT");
    const std::optional<int> status = cli.wait_exit(std::chrono::seconds(60));
    cli.finish_output();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 0) << cli.out();
    Statement stored(*holder, "SELECT count(*) FROM reception");
    ASSERT_TRUE(stored.step());
    EXPECT_EQ(stored.column_int(0), 84);
}

// Past the file size limit (ulimit -f) the archive's write fails like a full disk, instead of
// the signal ending the program: the import says how many frames it stored and fails.
TEST(ArchiveCli, AnImportThatCannotStoreEveryFrameSaysSoAndFails) {
    test::TempDir dir;
    const std::string archive = (dir.path() / "a.sqlite").string();
    ASSERT_EQ(run_process(TALVORI_EXE, {"--kss", TALVORI_REFERENCE_KSS, "--archive", archive,
                                        "--station", "S1", "--json"})
                  .status,
              0);
    const auto r = run_process(
        "/bin/sh",
        {"-c", "ulimit -f " + std::to_string(FILE_SIZE_LIMIT_BLOCKS) + "; exec \"$0\" \"$@\"",
         TALVORI_EXE, "--kss", TALVORI_REFERENCE_KSS, "--archive", archive, "--station", "S2",
         "--json"});
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_NE(r.err.find("[-] Telemetry archive write failed: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("[-] Telemetry archive: stored 0 of 42 frames\n"), std::string::npos)
        << r.err;
    EXPECT_EQ(lines_of(r.out).size(), 42u);  // every frame is still reported
}

TEST(ArchiveCli, JsonLinesCarryTheTextReportsValues) {
    const auto text = run_process(TALVORI_EXE, {"--kss", TALVORI_REFERENCE_KSS});
    const auto json = run_process(TALVORI_EXE, {"--kss", TALVORI_REFERENCE_KSS, "--json"});
    EXPECT_EQ(json.status, 0);
    const auto lines = lines_of(json.out);
    ASSERT_EQ(lines.size(), 42u);
    // Each frame's report is the text between its header and the next one.
    std::size_t at = 0;
    for (std::size_t n = 1; n <= lines.size(); ++n) {
        const auto j = nlohmann::json::parse(lines[n - 1]);
        const auto begin = text.out.find(fmt::format("--- [ FRAME #{} OF 42 ] ---", n), at);
        ASSERT_NE(begin, std::string::npos);
        const auto end = text.out.find("--- [ FRAME #", begin + 1);
        const std::string report = text.out.substr(begin, end - begin);
        at = begin + 1;
        const std::string time = j["time_utc"];  // 2026-09-06T14:03:23.022Z
        const std::string battery_v = fmt::format("{:.3f} V", j["battery_v"].get<double>());
        const std::string uptime = fmt::format("{:.2f}", j["uptime_hrs"].get<double>());
        for (const std::string& expected :
             {time.substr(0, 10) + " " + time.substr(11, 8) + " UTC",
              j["source"].get<std::string>(), j["framing"].get<std::string>(),
              j["mode"].get<std::string>(), j["rssi_text"].get<std::string>(), battery_v,
              fmt::format("({} mV)", j["battery_mv"].get<int>()), uptime,
              fmt::format("{:<8} |", j["sample_9_time_sec"].get<int>())})
            EXPECT_NE(report.find(expected), std::string::npos) << n << ": " << expected;
        EXPECT_EQ(j["time_origin"], "recorded");
        EXPECT_TRUE(j["telemetry"].get<bool>());
    }
}

}  // namespace
}  // namespace talvori
