// The alarms live (frames through the station) and replayed (the archive the station stored)
// give the same transitions, and every live transition is stored.
#include <gtest/gtest.h>

#include <fstream>

#include "alarm_log.hpp"
#include "alarm_replay.hpp"
#include "alarm_text.hpp"
#include "archive_fixture.hpp"
#include "elements_store.hpp"
#include "elements_test_data.hpp"
#include "station.hpp"

namespace talvori {
namespace {

using test::beacon_frame;

constexpr const char* LIMITS = R"({"sets": {"T": {
  "values": {"battery_mv": {"red_low": 7000, "yellow_low": 7500, "persistence": 2, "deadband": 50}},
  "events": {"reboot": {"severity": "red"}}}}})";

TEST(StationAlarms, ReplayEqualsLiveAndEveryTransitionIsStored) {
    test::ArchiveFixture archive;
    const auto limits = archive.dir.path() / "limits.json";
    std::ofstream(limits) << LIMITS;
    const RxTime now = RxTime(std::chrono::milliseconds(1'800'000'000'000));

    std::vector<std::string> live;
    {
        Station station({.archive = archive.file,
                         .station_name = "PY2XYZ",
                         .alarms = AlarmPlan{.limits = limits, .clock = [&] { return now; }}},
                        {.alarm = [&](const AlarmRecord& r) { live.push_back(alarm_line(r)); }});
        ASSERT_NE(station.alarms(), nullptr);
        // Sinking below yellow, hovering, red, back; a reboot (the uptime falls back); the same
        // beacon heard twice.
        const std::uint16_t battery[] = {7900, 7490, 7480, 7520, 7490,
                                         6900, 6950, 7600, 7700, 7800};
        std::int64_t ms = 1'000'000;
        std::uint32_t uptime = 100;
        for (const std::uint16_t mv : battery) {
            station.push(beacon_frame(ms += 20'000, uptime += 20, mv));
            if (mv == 7600) {
                station.push(beacon_frame(ms + 1, uptime, mv, "KISS"));
                uptime = 5;
            }
        }
        station.end_batch();
        EXPECT_TRUE(station.alarms()->acknowledge("battery_mv", "ana", "noted"));
        station.end_batch();
    }
    ASSERT_EQ(live.size(), 6u) << testing::PrintToString(live);

    // Replayed from the beacons' columns, and from their stored bytes when a sensor channel is
    // judged (a limit that never fires here).
    std::string with_channel = LIMITS;
    with_channel.replace(with_channel.find(R"("battery_mv")"), 0,
                         R"("gss_a": {"red_high": 70000}, )");
    for (const std::string& text : {std::string(LIMITS), with_channel}) {
        std::vector<std::string> replayed;
        const ReplayTally tally = replay_archive(
            archive.file, {}, parse_limits(text, "limits"), nullptr,
            [&](const AlarmTransition& t) { replayed.push_back(alarm_line(alarm_record(t))); });
        EXPECT_TRUE(tally.red_rose);
        EXPECT_EQ(tally.beacons, 10u);
        // The live run ends with the operator's acknowledgement, which a replay has not.
        EXPECT_EQ(replayed, std::vector(live.begin(), live.end() - 1));
    }

    const std::vector<AlarmRecord> stored = AlarmLog(archive.file).history(INT64_MIN, INT64_MAX);
    ASSERT_EQ(stored.size(), live.size());
    EXPECT_EQ(stored.back().operator_name, "ana");
    EXPECT_EQ(stored.back().comment, "noted");
    for (std::size_t i = 0; i < live.size(); ++i) EXPECT_EQ(alarm_line(stored[i]), live[i]);
}

// Frames the built-in modem demodulated carry their Eb/N0: the archive keeps it with each
// reception, and the replay judges it as the live station did (a link's frame has none).
TEST(StationAlarms, ReplayJudgesTheEbN0OfAudioReceptionsAsLive) {
    test::ArchiveFixture archive;
    const auto limits = archive.dir.path() / "limits.json";
    constexpr const char* EBN0_LIMITS =
        R"({"sets": {"T": {"values": {"ebn0_db": {"red_low": 3, "yellow_low": 6}}}}})";
    std::ofstream(limits) << EBN0_LIMITS;
    const RxTime now = RxTime(std::chrono::milliseconds(1'800'000'000'000));

    std::vector<std::string> live;
    {
        Station station({.archive = archive.file,
                         .alarms = AlarmPlan{.limits = limits, .clock = [&] { return now; }}},
                        {.alarm = [&](const AlarmRecord& r) { live.push_back(alarm_line(r)); }});
        // Eb/N0 of each audio frame; nullopt: the beacon came over a link.
        const std::optional<double> ebn0[] = {12.0, 2.5, std::nullopt, 5.0, 11.0};
        std::int64_t ms = 1'000'000;
        std::uint32_t uptime = 100;
        for (const std::optional<double> e : ebn0) {
            DecodedFrame frame =
                beacon_frame(ms += 20'000, uptime += 20, 7900, e ? "AUDIO" : "KISS");
            if (e) frame.quality = FrameQuality{.ebn0_db = *e, .decoder = "test"};
            station.push(frame);
        }
        station.end_batch();
    }
    ASSERT_FALSE(live.empty());
    EXPECT_NE(live.front().find("ebn0_db red: normal -> unacknowledged, value 2.5"),
              std::string::npos)
        << live.front();

    std::string with_channel = EBN0_LIMITS;
    with_channel.replace(with_channel.find(R"("ebn0_db")"), 0, R"("gss_a": {"red_high": 70000}, )");
    for (const std::string& text : {std::string(EBN0_LIMITS), with_channel}) {
        std::vector<std::string> replayed;
        const ReplayTally tally = replay_archive(
            archive.file, {}, parse_limits(text, "limits"), nullptr,
            [&](const AlarmTransition& t) { replayed.push_back(alarm_line(alarm_record(t))); });
        EXPECT_TRUE(tally.red_rose);
        EXPECT_EQ(replayed, live);
    }
}

// Elements that arrive while the station runs (pasted, downloaded) give its running alarms their
// passes: staleness then rises inside a pass, where without elements it waited for a link.
TEST(StationAlarms, RunningAlarmsFollowTheElementsOfANewPlan) {
    using namespace std::chrono_literals;
    test::TempDir dir;
    const auto limits = dir.path() / "limits.json";
    std::ofstream(limits)
        << R"({"sets": {"T": {"events": {"stale": {"severity": "red", "minutes": 1}}}}})";
    SkyStation lisbon;
    lisbon.where = {.latitude_deg = 38.7, .longitude_deg = -9.1, .height_m = 50};
    const orbit::Elements elements = choose_elements(test::TLE_28057, 0);
    const auto sky = std::make_shared<const Sky>(elements, lisbon);
    std::optional<RxTime> aos;
    for (const orbit::Pass& p :
         sky->passes(test::EPOCH_28057 + 24h, test::EPOCH_28057 + 48h).passes)
        if (!aos && p.max_elevation_deg > 10) aos = p.aos;
    ASSERT_TRUE(aos.has_value());
    RxTime now = *aos + 30s;

    std::vector<std::string> live;
    const AlarmPlan plan{.limits = limits, .clock = [&] { return now; }};
    Station station({.alarms = plan},
                    {.alarm = [&](const AlarmRecord& r) { live.push_back(alarm_line(r)); }});
    station.push(beacon_frame(now.time_since_epoch().count(), 100, 7900));
    station.end_batch();
    now += 2min;
    station.pump([](const ReceiverEvent&) {});
    EXPECT_TRUE(live.empty()) << "no elements and no link known: nothing judged";

    AlarmPlan with_sky = plan;
    with_sky.sky = sky;
    station.apply({.alarms = with_sky});
    now += 1s;
    station.pump([](const ReceiverEvent&) {});
    ASSERT_EQ(live.size(), 1u);
    EXPECT_NE(live[0].find("stale red: normal -> unacknowledged"), std::string::npos) << live[0];
}

TEST(StationAlarms, ABadLimitsFileIsOneLineAndNoAlarms) {
    test::ArchiveFixture archive;
    const auto limits = archive.dir.path() / "limits.json";
    std::ofstream(limits) << R"({"sets": {"T": {"values": {"battery_mv": {"red_low": "low"}}}}})";
    std::vector<std::string> lines;
    Station station({.alarms = AlarmPlan{.limits = limits}},
                    {.status = [&](const std::string& line) { lines.push_back(line); }});
    EXPECT_TRUE(station.alarms_refused());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0],
              "[-] " + limits.string() + ": /sets/T/values/battery_mv/red_low: must be a number");
    EXPECT_EQ("[-] " + station.alarms_error(), lines[0]);
}

// A window builds its station before it reads its settings: the first plan that asks for alarms
// starts them, with the archive it names; later plans keep the monitor as it is.
TEST(StationAlarms, TheFirstPlanThatAsksStartsThemAndTheyStay) {
    test::ArchiveFixture archive;
    const auto limits = archive.dir.path() / "limits.json";
    std::ofstream(limits) << LIMITS;
    Station station({}, {});
    EXPECT_EQ(station.alarms(), nullptr);
    station.apply({.archive = archive.file, .alarms = AlarmPlan{.limits = limits}});
    AlarmMonitor* monitor = station.alarms();
    ASSERT_NE(monitor, nullptr);
    station.push(beacon_frame(1'000'000, 100, 6900));
    station.push(beacon_frame(1'020'000, 120, 6900));
    station.end_batch();
    EXPECT_EQ(monitor->unacknowledged(), 1u);
    EXPECT_EQ(AlarmLog(archive.file).history(INT64_MIN, INT64_MAX).size(), 1u);

    station.apply({.archive = archive.file, .alarms = AlarmPlan{.limits = "elsewhere.json"}});
    EXPECT_EQ(station.alarms(), monitor);
    EXPECT_EQ(monitor->unacknowledged(), 1u);
}

}  // namespace
}  // namespace talvori
