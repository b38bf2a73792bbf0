// The history page's passes beside their predictions: the sets kept in the station's archive join
// the set in use, each pass judged by the set in force then; what is missing is told; the beacon
// period is the setting's, else the passes'.
#include "history_judge.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "archive_fixture.hpp"
#include "archived_elements.hpp"
#include "elements_test_data.hpp"

namespace talvori {
namespace {

using namespace std::chrono_literals;

Pass heard_pass(RxTime start, std::int64_t beacons, std::chrono::seconds period) {
    Pass p;
    p.start_ms = ms_of(start);
    p.end_ms = ms_of(start + period * (beacons - 1));
    p.beacons = beacons;
    return p;
}

// Beacons every period from 30 s after the AOS of the first pass that elements predict over the
// station after from.
Pass heard_in_pass(const std::string& elements, const SkyStation& station, RxTime from,
                   std::int64_t beacons, std::chrono::seconds period) {
    const Sky sky(elements, 0, station);
    for (const orbit::Pass& p : sky.passes(from, from + 24h).passes)
        if (p.rise_seen && p.max_elevation_deg > 20)
            return heard_pass(p.aos + 30s, beacons, period);
    throw std::runtime_error("no pass");
}

class HistoryJudgeTest : public ::testing::Test, protected test::ArchiveFixture {
  protected:
    // The elements in use: the file at tle_path holding text.
    void use(const std::string& text) const { std::ofstream(elements) << text; }

    std::filesystem::path elements = dir.path() / "elements.json";
    PassSky sky{.elements = {.tle_option = {},
                             .tle_path = elements.string(),
                             .cache = dir.path() / "cache",
                             .norad_id = 28057},
                .station = {.where = {38.7, -9.1, 50.0}},
                .beacon_period_s = 0};
    RxTime now = test::EPOCH_28057 + 24h * 30;
};

TEST_F(HistoryJudgeTest, EachPassIsJudgedByTheSetInForceAmongTheKeptAndTheOneInUse) {
    // The archive kept the set of the 26th; the set in use is of ten days later.
    keep_elements(file, {.elements = choose_elements(test::OMM_28057, 0),
                         .text = test::OMM_28057,
                         .origin = ElementsOrigin::tle_path,
                         .path = "old.json"});
    std::string later = test::OMM_28057;
    later.replace(later.find("2006-06-26T"), 11, "2006-07-06T");
    use(later);
    const std::vector<Pass> heard = {
        heard_in_pass(test::OMM_28057, sky.station, test::EPOCH_28057 + 24h * 2, 30, 10s),
        heard_in_pass(later, sky.station, test::EPOCH_28057 + 24h * 12, 20, 14s)};
    const JudgedHistory judged = judge_history(heard, sky, file, now);
    ASSERT_EQ(judged.trouble, SkyTrouble::none) << judged.error;
    ASSERT_EQ(judged.judged.size(), 2u);
    EXPECT_EQ(judged.judged[0].elements_epoch, choose_elements(test::OMM_28057, 0).epoch);
    EXPECT_EQ(judged.judged[1].elements_epoch, choose_elements(later, 0).epoch);
    // Without the setting, the period is the passes' shortest mean gap.
    EXPECT_EQ(measured_beacon_period(heard), 10.0);
    for (const JudgedPass& j : judged.judged) {
        ASSERT_TRUE(j.predicted.has_value());
        EXPECT_EQ(j.aos_offset_ms, 30'000);
        EXPECT_EQ(
            j.expected_beacons,
            std::llround(std::chrono::duration<double>(j.predicted->duration()).count() / 10.0));
    }

    // Without an archive, the set in use judges every pass.
    const JudgedHistory alone = judge_history(heard, sky, dir.path() / "none.sqlite", now);
    ASSERT_EQ(alone.judged.size(), 2u);
    EXPECT_EQ(alone.judged[0].elements_epoch, choose_elements(later, 0).epoch);
}

TEST_F(HistoryJudgeTest, WhatIsMissingIsToldAndNothingIsJudged) {
    const std::vector<Pass> heard = {heard_pass(test::EPOCH_28057 + 24h, 5, 10s)};
    // A named file that is not there is bad; no cache is nothing to use.
    EXPECT_EQ(judge_history(heard, sky, file, now).trouble, SkyTrouble::bad_elements);
    PassSky cache_only = sky;
    cache_only.elements.tle_path.clear();
    EXPECT_EQ(judge_history(heard, cache_only, file, now).trouble, SkyTrouble::no_elements);

    use(test::TLE_28057.substr(0, 68) + "7" + test::TLE_28057.substr(69));
    const JudgedHistory bad = judge_history(heard, sky, file, now);
    EXPECT_EQ(bad.trouble, SkyTrouble::bad_elements);
    EXPECT_EQ(bad.error.rfind(elements.string() + ": line 1 checksum: ", 0), 0u) << bad.error;
    EXPECT_TRUE(bad.judged.empty());

    use(test::TLE_28057);
    PassSky nowhere = sky;
    nowhere.station.where = {};
    EXPECT_EQ(judge_history(heard, nowhere, file, now).trouble, SkyTrouble::no_station);
    EXPECT_EQ(measured_beacon_period({heard_pass(test::EPOCH_28057, 1, 10s)}), std::nullopt);
}

}  // namespace
}  // namespace talvori
