// The command line's sky: passes and a track from an elements file, as text and as JSON lines,
// and the errors of a missing or broken elements file.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.hpp"
#include "temp_dir.hpp"

namespace talvori {
namespace {

using test::run_process;

// Catalogue number 28057 of Vallado's verification set: sun-synchronous, 14.35 rev/day, epoch
// 2006-06-26 18:52 UTC.
const std::string LINE1 = "1 28057U 03049A   06177.78615833  .00000060  00000-0  35940-4 0  1836";
const std::string LINE2 = "2 28057  98.4283 247.6961 0000884  88.1964 271.9322 14.35478080140550";
const std::vector<std::string> LISBON = {"--lat", "38.7", "--lon", "-9.1", "--alt", "50"};

class SkyCli : public ::testing::Test {
  protected:
    std::string write_elements(const std::string& text) {
        const std::string path = (dir.path() / "elements.tle").string();
        std::ofstream(path) << text;
        return path;
    }
    test::ProcessResult run(std::vector<std::string> args) {
        args.insert(args.end(), LISBON.begin(), LISBON.end());
        return run_process(TALVORI_EXE, args);
    }
    static std::vector<nlohmann::json> json_lines(const std::string& out) {
        std::vector<nlohmann::json> lines;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);)
            lines.push_back(nlohmann::json::parse(line));
        return lines;
    }
    test::TempDir dir;
};

TEST_F(SkyCli, PredictGivesOneJsonObjectAPassInOrder) {
    const std::string tle = write_elements(LINE1 + "\n" + LINE2 + "\n");
    const auto r = run(
        {"--predict", "--tle", tle, "--from", "2006-06-27T00:00:00Z", "--hours", "24", "--json"});
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    const auto passes = json_lines(r.out);
    ASSERT_GE(passes.size(), 3u);
    ASSERT_LE(passes.size(), 8u);
    std::string last_los;
    for (const auto& p : passes) {
        const std::string aos = p.at("aos_utc"), tca = p.at("tca_utc"), los = p.at("los_utc");
        EXPECT_LT(last_los, aos);
        EXPECT_LT(aos, tca);
        EXPECT_LT(tca, los);
        EXPECT_GT(p.at("max_elevation_deg").get<double>(), 0.0);
        EXPECT_GT(p.at("duration_s").get<double>(), 60.0);
        EXPECT_GE(p.at("aos_azimuth_deg").get<double>(), 0.0);
        EXPECT_LT(p.at("los_azimuth_deg").get<double>(), 360.0);
        last_los = los;
    }
    // A higher minimum elevation keeps fewer passes, and the text table has one row a pass.
    const auto high = run({"--predict", "--tle", tle, "--from", "2006-06-27T00:00:00Z",
                           "--min-elevation", "30", "--json"});
    EXPECT_LT(json_lines(high.out).size(), passes.size());
    const auto text = run({"--predict", "--tle", tle, "--from", "2006-06-27T00:00:00Z"});
    EXPECT_NE(text.out.find("AOS (UTC)"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find(passes[0].at("aos_utc").get<std::string>().substr(11, 8)),
              std::string::npos);
}

TEST_F(SkyCli, TrackShowsTheDopplerFallingThroughZeroAtCulmination) {
    const std::string tle = write_elements(LINE1 + "\n" + LINE2 + "\n");
    const auto passes = json_lines(
        run({"--predict", "--tle", tle, "--from", "2006-06-27T00:00:00Z", "--json"}).out);
    // The first pass may have begun before the range; the second rises within it.
    ASSERT_GE(passes.size(), 2u);
    const std::string aos = passes[1].at("aos_utc"), los = passes[1].at("los_utc");
    const auto r =
        run({"--track", "--tle", tle, "--from", aos, "--to", los, "--step", "30", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto points = json_lines(r.out);
    ASSERT_GE(points.size(), 4u);
    EXPECT_GT(points.front().at("doppler_hz").get<double>(), 1000.0);
    EXPECT_LT(points.back().at("doppler_hz").get<double>(), -1000.0);
    EXPECT_NEAR(points.front().at("elevation_deg").get<double>(), 0.0, 0.5);
    EXPECT_LT(points.front().at("range_rate_km_s").get<double>(), 0.0);
    for (const auto& p : points) EXPECT_GT(p.at("range_km").get<double>(), 300.0);
}

TEST_F(SkyCli, ElementsThatCannotBeUsedAreOneLineAndStatusOne) {
    std::string broken = LINE1;
    broken.back() = broken.back() == '6' ? '7' : '6';  // the checksum no longer holds
    struct Case {
        std::string text;
        std::vector<std::string> extra;
        int status;
        std::string says;
    };
    const Case cases[] = {
        {broken + "\n" + LINE2 + "\n", {}, 1, "checksum"},
        {"not elements at all\n", {}, 1, "[-] Elements of"},
        {LINE1 + "\n" + LINE2 + "\n", {"--norad-id", "25544"}, 1, "25544"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--predict", "--tle", write_elements(c.text)};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const auto r = run(args);
        EXPECT_EQ(r.status, c.status) << c.text << r.out << r.err;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    }
    const auto missing = run({"--predict", "--tle", (dir.path() / "nowhere.tle").string()});
    EXPECT_EQ(missing.status, 1);
    // Elements from a pipe are read like a file.
    const auto piped = run_process(
        "/bin/sh", {"-c", std::string("printf '%s\\n%s\\n' '") + LINE1 + "' '" + LINE2 + "' | " +
                              TALVORI_EXE + " --predict --tle /dev/stdin --json"});
    EXPECT_EQ(piped.status, 0) << piped.out << piped.err;
    const auto both = run({"--predict", "--track", "--tle", write_elements(LINE1)});
    EXPECT_EQ(both.status, 2);
    const auto no_range = run({"--track", "--tle", write_elements(LINE1)});
    EXPECT_EQ(no_range.status, 2);
}

}  // namespace
}  // namespace talvori
