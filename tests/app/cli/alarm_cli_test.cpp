// The command line's alarms: --alarms beside a source prints each transition on standard error,
// --check-limits replays an archive and its status says whether a red alarm rose.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "child_process.hpp"
#include "temp_dir.hpp"

namespace talvori {
namespace {

using test::run_process;

// The search resumes one character past each match, so overlapping matches all count; for example,
// "aa" occurs twice in "aaa".
std::size_t count_of(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(AlarmCli, AlarmsBesideARecordingAndCheckLimitsOverItsArchive) {
    test::TempDir dir;
    const std::string archive = (dir.path() / "a.sqlite").string();
    const std::string red = (dir.path() / "red.json").string();
    const std::string quiet = (dir.path() / "quiet.json").string();
    const std::string bad = (dir.path() / "bad.json").string();
    std::ofstream(red) << R"({"sets": {"Tight": {"values": {"battery_mv": {"red_high": 1}}}}})";
    std::ofstream(quiet) << R"({"sets": {"Quiet": {}}})";
    std::ofstream(bad) << "{\"sets\": {\n\"A\": [}}";

    const auto live = run_process(TALVORI_EXE, {"--kss", TALVORI_REFERENCE_KSS, "--archive",
                                                archive, "--alarms", "--limits", red});
    EXPECT_EQ(live.status, 0);
    // The battery stays red for the whole recording, so only one transition line marked "[!] "
    // appears, on standard error and not on standard output.
    EXPECT_EQ(count_of(live.err, "[!] "), 1u) << live.err;
    EXPECT_NE(live.err.find("battery_mv red: normal -> unacknowledged"), std::string::npos);
    EXPECT_EQ(count_of(live.out, "[!] "), 0u);

    const auto check = run_process(
        TALVORI_EXE, {"--check-limits", "--archive", archive, "--limits", red, "--json"});
    // --check-limits exits with 1 when a red alarm rose, 0 when none did, and 2 when the limits
    // file does not parse or no archive is given.
    EXPECT_EQ(check.status, 1);
    std::stringstream lines(check.out);
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    const auto first = nlohmann::json::parse(line);
    EXPECT_EQ(first["rule"], "battery_mv");
    EXPECT_EQ(first["to"], "unacknowledged");
    EXPECT_EQ(first["severity"], "red");

    const auto calm =
        run_process(TALVORI_EXE, {"--check-limits", "--archive", archive, "--limits", quiet});
    EXPECT_EQ(calm.status, 0) << calm.out << calm.err;
    // The 42 beacons are those stored by the live run above.
    EXPECT_NE(calm.out.find("42 beacons judged; no red alarm rose"), std::string::npos) << calm.out;

    const auto broken =
        run_process(TALVORI_EXE, {"--check-limits", "--archive", archive, "--limits", bad});
    EXPECT_EQ(broken.status, 2);
    EXPECT_EQ(broken.err.rfind("[-] " + bad + ":2:7: syntax error", 0), 0u) << broken.err;
    // The parse error is the only line on standard error.
    EXPECT_EQ(count_of(broken.err, "\n"), 1u);

    const auto alone = run_process(TALVORI_EXE, {"--alarms"});
    EXPECT_EQ(alone.status, 2);
}

}  // namespace
}  // namespace talvori
