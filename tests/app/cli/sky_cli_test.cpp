// The command line's sky: passes and a track from an elements file, as text and as JSON lines,
// and the errors of a missing or broken elements file; --update-tle through a loopback server;
// --passes of an archive made from a recording, each heard pass beside its prediction.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "beacon_builder.hpp"
#include "child_process.hpp"
#include "kiss.hpp"
#include "schema.hpp"
#include "scripted_http_server.hpp"
#include "sqlite.hpp"
#include "temp_dir.hpp"
#include "time_text.hpp"

namespace talvori {
namespace {

using test::run_process;

// Catalogue number 28057 of Vallado's verification set: sun-synchronous, 14.35 rev/day, epoch
// 2006-06-26 18:52 UTC.
const std::string LINE1 = "1 28057U 03049A   06177.78615833  .00000060  00000-0  35940-4 0  1836";
const std::string LINE2 = "2 28057  98.4283 247.6961 0000884  88.1964 271.9322 14.35478080140550";
// Observer position that run() appends to every call, given as separate argument words: latitude
// and longitude in degrees and an altitude.
const std::vector<std::string> LISBON = {"--lat", "38.7", "--lon", "-9.1", "--alt", "50"};

class SkyCli : public ::testing::Test {
  protected:
    // Every call writes the same elements.tle in the test's directory, so a later call replaces an
    // earlier one. The temporary stream is closed at the end of the statement, before the path is
    // returned, so the program reads the whole text.
    std::string write_elements(const std::string& text) {
        const std::string path = (dir.path() / "elements.tle").string();
        std::ofstream(path) << text;
        return path;
    }
    // The station arguments go after the caller's, so every sky command has an observer. Tests of
    // OwnProgram call run_process on their own copy instead.
    test::ProcessResult run(std::vector<std::string> args) {
        args.insert(args.end(), LISBON.begin(), LISBON.end());
        return run_process(TALVORI_EXE, args);
    }
    // Each newline-ended line of output is parsed as one JSON value, so an empty output gives an
    // empty vector. A line that is not JSON makes parse throw, which fails the test.
    static std::vector<nlohmann::json> json_lines(const std::string& out) {
        std::vector<nlohmann::json> lines;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);)
            lines.push_back(nlohmann::json::parse(line));
        return lines;
    }
    test::TempDir dir;
};

// At 14.35 revolutions a day, 24 hours give about fourteen orbits, only some of which rise over
// the station; the bounds of 3 and 8 passes allow for that.
TEST_F(SkyCli, PredictGivesOneJsonObjectAPassInOrder) {
    const std::string tle = write_elements(LINE1 + "\n" + LINE2 + "\n");
    const auto r = run(
        {"--predict", "--tle", tle, "--from", "2006-06-27T00:00:00Z", "--hours", "24", "--json"});
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    const auto passes = json_lines(r.out);
    ASSERT_GE(passes.size(), 3u);
    ASSERT_LE(passes.size(), 8u);
    // Starts empty, so the first AOS compares greater. The times share one ISO format, so
    // comparing them as strings orders them in time.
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
    // Raising the minimum elevation to 30 degrees must drop some of the passes found above.
    EXPECT_LT(json_lines(high.out).size(), passes.size());
    const auto text = run({"--predict", "--tle", tle, "--from", "2006-06-27T00:00:00Z"});
    EXPECT_NE(text.out.find("AOS (UTC)"), std::string::npos) << text.out;
    // Elements of 2006 are stale on any day this runs: one line on standard error.
    EXPECT_TRUE(text.err.starts_with("[!] Stale elements: the epoch of 28057, 2006-06-26T18:52"))
        << text.err;
    // A single newline means the stale warning is the only thing written to standard error.
    EXPECT_EQ(std::count(text.err.begin(), text.err.end(), '\n'), 1) << text.err;
    // substr(11, 8) takes the clock part of an ISO time, e.g. "2006-06-27T03:12:45Z" gives
    // "03:12:45", so the first JSON pass must also appear as a row of the table.
    EXPECT_NE(text.out.find(passes[0].at("aos_utc").get<std::string>().substr(11, 8)),
              std::string::npos);
}

// The satellite approaches until culmination and recedes after it, so the range rate is negative
// at AOS, giving a positive Doppler shift, and positive at LOS, giving a negative one.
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
    // The first point is taken at AOS, which lies on the horizon, so its elevation is within half
    // a degree of zero.
    EXPECT_NEAR(points.front().at("elevation_deg").get<double>(), 0.0, 0.5);
    EXPECT_LT(points.front().at("range_rate_km_s").get<double>(), 0.0);
    for (const auto& p : points) EXPECT_GT(p.at("range_km").get<double>(), 300.0);
}

TEST_F(SkyCli, ElementsThatCannotBeUsedAreOneLineAndStatusOne) {
    std::string broken = LINE1;
    // LINE1 ends in '6', so it becomes '7'. That last digit is the line's checksum, so the line no
    // longer validates.
    broken.back() = broken.back() == '6' ? '7' : '6';  // the checksum no longer holds
    struct Case {
        std::string text;
        std::vector<std::string> extra;
        int status;
        std::string says;
    };
    // Each case gives status 1 and its message on standard output. The third case has valid
    // elements for 28057 but asks for 25544, so the message names the missing object.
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
    // Status 2 marks options that cannot be combined, unlike status 1 for unusable elements.
    EXPECT_EQ(both.status, 2);
    // --track without --from and --to has no range to cover, which is also a usage error.
    const auto no_range = run({"--track", "--tle", write_elements(LINE1)});
    EXPECT_EQ(no_range.status, 2);
}

// A copy of the program in a directory of its own, so its settings and its elements cache are
// the test's.
class OwnProgram : public SkyCli {
  protected:
    // copy_file throws if the target exists; each test gets a fresh directory, so it never does.
    void SetUp() override { std::filesystem::copy_file(TALVORI_EXE, exe); }
    void configure(const std::string& json) { std::ofstream(dir.path() / "config.json") << json; }
    std::string cache() {
        std::ostringstream text;
        text << std::ifstream(dir.path() / "talvori1_elements.txt").rdbuf();
        return text.str();
    }
    // The base class's dir is constructed before this member, so its path is valid in this
    // initializer.
    std::string exe = (dir.path() / "talvori1_decoder").string();
};

// The same elements as LINE1 and LINE2, in the JSON form served by --update-tle.
const std::string OMM_28057 =
    R"([{"OBJECT_NAME":"CBERS 2","OBJECT_ID":"2003-049A","EPOCH":"2006-06-26T18:52:04.079712",)"
    R"("MEAN_MOTION":14.3547808,"ECCENTRICITY":0.0000884,"INCLINATION":98.4283,)"
    R"("RA_OF_ASC_NODE":247.6961,"ARG_OF_PERICENTER":88.1964,"MEAN_ANOMALY":271.9322,)"
    R"("NORAD_CAT_ID":28057,"BSTAR":0.00003594,"MEAN_MOTION_DOT":6e-7,"MEAN_MOTION_DDOT":0}])";

TEST_F(OwnProgram, UpdateTleFillsTheCacheThatPredictThenUsesAndAFailureKeepsIt) {
    // The server's handler captures reply by reference, so assigning a new value below changes
    // what the next request receives.
    test::Reply reply{.status = 200, .body = OMM_28057};
    test::ScriptedHttpServer server([&](const test::SeenRequest&) { return reply; });
    // {norad_id} in tle_url is replaced by the configured number, which the target checked below
    // bears out.
    configure(R"({"norad_id": 28057, "tle_url": "http://127.0.0.1:)" +
              std::to_string(server.port()) + R"(/gp.php?CATNR={norad_id}&FORMAT=JSON"})");
    const auto got = run_process(exe, {"--update-tle"});
    ASSERT_EQ(got.status, 0) << got.out << got.err;
    EXPECT_TRUE(got.out.starts_with("[+] Elements of 28057 (CBERS 2) from http://127.0.0.1:"))
        << got.out;
    // The epoch's .079712 seconds are printed to milliseconds as .079.
    EXPECT_NE(got.out.find("epoch 2006-06-26T18:52:04.079Z"), std::string::npos) << got.out;
    EXPECT_NE(got.err.find("[!] Stale elements"), std::string::npos) << got.err;
    EXPECT_EQ(server.requests().at(0).target, "/gp.php?CATNR=28057&FORMAT=JSON");
    // The cache holds the server's body byte for byte.
    EXPECT_EQ(cache(), OMM_28057);

    reply = {.status = 503, .body = "down for maintenance"};
    const auto failed = run_process(exe, {"--update-tle"});
    // A 503 makes the update fail with status 1. The message names the URL, the status and the
    // body, and the cached set from the first update stays as it was.
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.out,
              "[-] --update-tle failed: http://127.0.0.1:" + std::to_string(server.port()) +
                  "/gp.php?CATNR=28057&FORMAT=JSON: HTTP 503: down for maintenance\n");
    EXPECT_EQ(cache(), OMM_28057);

    // Without --tle, --predict falls back to the cached set and says so on standard error.
    const auto predicted = run_process(exe, {"--predict", "--from", "2006-06-27T00:00:00Z", "--lat",
                                             "38.7", "--lon", "-9.1", "--json"});
    EXPECT_EQ(predicted.status, 0) << predicted.err;
    EXPECT_GE(json_lines(predicted.out).size(), 3u);
    EXPECT_NE(predicted.err.find("cache " + (dir.path() / "talvori1_elements.txt").string()),
              std::string::npos)
        << predicted.err;

    // With norad_id 0 there is no object to ask for, which is a usage error (status 2) rather than
    // a fetch failure.
    configure(R"({"norad_id": 0})");
    EXPECT_EQ(run_process(exe, {"--update-tle"}).status, 2);
}

// A recording whose beacons fall inside a predicted pass, a beacon every 10 s from 30 s after
// AOS to 30 s before LOS, every sixth one missed.
TEST_F(SkyCli, PassesOfARecordedArchiveStandBesideTheirPredictions) {
    const std::string tle = write_elements(LINE1 + "\n" + LINE2 + "\n");
    const auto predicted = json_lines(
        run({"--predict", "--tle", tle, "--from", "2006-06-27T00:00:00Z", "--json"}).out);
    const nlohmann::json* pass = nullptr;
    for (const auto& p : predicted)
        if (pass == nullptr && p.at("max_elevation_deg").get<double>() > 20) pass = &p;
    ASSERT_NE(pass, nullptr);
    // Counts are in milliseconds, matching the 30'000 and 10'000 steps of the loop below.
    const std::int64_t aos =
        parse_time_iso_utc(pass->at("aos_utc").get<std::string>())->time_since_epoch().count();
    const std::int64_t los =
        parse_time_iso_utc(pass->at("los_utc").get<std::string>())->time_since_epoch().count();
    Bytes recording;
    int sent = 0, heard = 0;
    std::int64_t last_heard = 0;
    // sent counts every 10 s slot, skipped ones included, since it is incremented in the loop
    // header.
    for (std::int64_t t = aos + 30'000; t <= los - 30'000; t += 10'000, ++sent) {
        // Slots 5, 11, 17 and so on are skipped: one in six, so twelve slots give ten beacons.
        if (sent % 6 == 5) continue;
        tools::BeaconValues v;
        v.bootcount = 1;
        v.beacon_id = static_cast<std::uint8_t>(sent);
        v.uptime_sec = static_cast<std::uint32_t>(1000 + sent * 10);
        v.battery_mv = 7900;
        // Each beacon is a timestamp frame followed by the KISS frame it dates, so the archive
        // records time t for it.
        for (const Bytes& frame :
             {tools::kss_timestamp_frame(t),
              kiss_frame(0x00, tools::ax25_ui_frame("CQ", "QT7KNX", tools::beacon_payload(v)))})
            recording.insert(recording.end(), frame.begin(), frame.end());
        ++heard;
        last_heard = t;
    }
    const std::string kss = (dir.path() / "pass.kss").string();
    std::ofstream(kss, std::ios::binary)
        .write(reinterpret_cast<const char*>(recording.data()),
               static_cast<std::streamsize>(recording.size()));
    const std::string archive = (dir.path() / "a.sqlite").string();
    // Decoding the recording into a fresh archive must succeed before its passes can be listed.
    ASSERT_EQ(run_process(TALVORI_EXE, {"--kss", kss, "--archive", archive}).status, 0);

    // Without elements the listing is the archive's own; with them, one object a pass.
    const auto plain = run_process(TALVORI_EXE, {"--passes", "--archive", archive});
    EXPECT_TRUE(plain.out.starts_with("start (UTC)")) << plain.out;
    const auto r = run({"--passes", "--archive", archive, "--tle", tle, "--json"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const auto rows = json_lines(r.out);
    // All the beacons fall into one pass.
    ASSERT_EQ(rows.size(), 1u) << r.out;
    const auto& row = rows[0];
    EXPECT_EQ(row.at("beacons"), heard);
    EXPECT_EQ(row.at("predicted_aos_utc"), pass->at("aos_utc"));
    EXPECT_EQ(row.at("predicted_los_utc"), pass->at("los_utc"));
    // The first beacon is exactly 30 s after the predicted AOS.
    EXPECT_DOUBLE_EQ(row.at("aos_offset_s").get<double>(), 30.0);
    // The last beacon comes before LOS, so the offset is negative, e.g. -32 s; the tolerance
    // covers millisecond rounding.
    EXPECT_NEAR(row.at("los_offset_s").get<double>(), (last_heard - los) / 1000.0, 0.0005);
    // The period is measured from the archive: 10 s, the missed beacons notwithstanding.
    EXPECT_EQ(row.at("expected_beacons"), std::llround((los - aos) / 10'000.0));
    EXPECT_GT(row.at("first_elevation_deg").get<double>(), 0.0);
    EXPECT_GT(row.at("last_elevation_deg").get<double>(), 0.0);
    EXPECT_EQ(row.at("elements_epoch_utc"), "2006-06-26T18:52:04.079Z");
    // Staleness is judged at the pass, about a day after the epoch, not on the day the test runs.
    EXPECT_EQ(row.at("elements_stale"), false);  // a day old at the pass

    // The set used is kept in the archive, once however often it is used.
    const auto text = run({"--passes", "--archive", archive, "--tle", tle});
    EXPECT_EQ(text.status, 0);
    EXPECT_NE(text.out.find("heard/expected"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find(std::to_string(heard) + "/"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("+30.0 s"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("beacon period 10.0 s (measured)"), std::string::npos) << text.out;
    Database db(archive, Database::Mode::read_only);
    // The JSON and text runs both used the same set, yet the archive holds one row for it.
    EXPECT_EQ(query_int(db, "SELECT count(*) FROM element_set WHERE object = 28057"), 1);
}

}  // namespace
}  // namespace talvori
