// The command line's archive: --kss with --archive stores a recording once, --passes and
// --export read it back, --json prints one JSON object a line with the text report's values.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "child_process.hpp"
#include "temp_dir.hpp"

namespace talvori {
namespace {

using test::run_process;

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
