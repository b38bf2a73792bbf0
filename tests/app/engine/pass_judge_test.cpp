// Heard passes beside their predictions: the offsets and counts of a pass heard inside its
// prediction, the element set chosen by epoch for each pass, and the beacon period measured from
// the archive.
#include "pass_judge.hpp"

#include <gtest/gtest.h>

#include "archive_fixture.hpp"
#include "archive_writer.hpp"
#include "elements_store.hpp"
#include "elements_test_data.hpp"

namespace talvori {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;

SkyStation lisbon() {
    SkyStation s;
    s.where = {.latitude_deg = 38.7, .longitude_deg = -9.1, .height_m = 50};
    return s;
}
const SkyStation LISBON = lisbon();

// A heard pass of beacons from start_ms to end_ms.
Pass heard_pass(std::int64_t start_ms, std::int64_t end_ms, std::int64_t beacons) {
    Pass p;
    p.start_ms = start_ms;
    p.end_ms = end_ms;
    p.beacons = beacons;
    return p;
}

// The first pass that rises after from.
orbit::Pass first_pass(const orbit::Elements& e, RxTime from) {
    const SkyPasses found = Sky(e, LISBON).passes(from, from + 24h);
    for (const orbit::Pass& p : found.passes)
        if (p.rise_seen && p.set_seen && p.max_elevation_deg > 10) return p;
    throw std::runtime_error("no pass");
}

TEST(PassJudge, APassHeardInsideItsPredictionShowsItsOffsetsAndExpectedBeacons) {
    const orbit::Elements e = choose_elements(test::TLE_28057, 0);
    const orbit::Pass p = first_pass(e, test::EPOCH_28057 + 24h);
    // Heard from 40 s after AOS to 25 s before LOS, a beacon every 10 s, three of them missed.
    const std::int64_t start = ms_of(p.aos) + 40'000, end = ms_of(p.los) - 25'000;
    const Pass heard = heard_pass(start, end, (end - start) / 10'000 + 1 - 3);
    const auto judged = judge_passes(
        {heard}, {.sets = {e}, .station = LISBON, .beacon_period_s = 10, .max_age_days = 7});
    ASSERT_EQ(judged.size(), 1u);
    const JudgedPass& j = judged[0];
    ASSERT_TRUE(j.predicted.has_value());
    EXPECT_EQ(j.predicted->aos, p.aos);
    EXPECT_EQ(j.aos_offset_ms, 40'000);
    EXPECT_EQ(j.los_offset_ms, -25'000);
    EXPECT_EQ(j.expected_beacons, std::llround((p.los - p.aos).count() / 10'000.0));
    EXPECT_GT(j.first_elevation_deg, 0.0);
    EXPECT_LT(j.first_elevation_deg, p.max_elevation_deg);
    EXPECT_GT(j.last_elevation_deg, 0.0);
    EXPECT_FALSE(j.stale);
    EXPECT_TRUE(j.error.empty()) << j.error;
}

TEST(PassJudge, EachPassIsJudgedByTheNewestSetNotAfterItElseTheOldest) {
    const orbit::Elements first = choose_elements(test::TLE_28057, 0);
    orbit::Elements second = first;
    second.epoch += 24h * 10;  // the same orbit, ten days later
    const PassJudging judging{
        .sets = {first, second}, .station = LISBON, .beacon_period_s = 10, .max_age_days = 7};
    const auto heard_at = [](RxTime t) { return heard_pass(ms_of(t), ms_of(t) + 300'000, 30); };
    struct Case {
        RxTime at;
        orbit::EpochTime in_force;
        bool stale;
    };
    const Case cases[] = {
        {test::EPOCH_28057 - 24h, first.epoch, false},      // before every set: the oldest
        {test::EPOCH_28057 + 24h * 2, first.epoch, false},  // the first in force
        {test::EPOCH_28057 + 24h * 9, first.epoch, true},   // still the first, nine days old
        {test::EPOCH_28057 + 24h * 11, second.epoch, false},
    };
    std::vector<Pass> heard;
    for (const Case& c : cases) heard.push_back(heard_at(c.at));
    const auto judged = judge_passes(heard, judging);
    ASSERT_EQ(judged.size(), std::size(cases));
    for (std::size_t i = 0; i < judged.size(); ++i) {
        EXPECT_EQ(judged[i].elements_epoch, cases[i].in_force) << i;
        EXPECT_EQ(judged[i].stale, cases[i].stale) << i;
    }
}

class HeardPassesTest : public ::testing::Test, protected test::ArchiveFixture {};

TEST_F(HeardPassesTest, TheBeaconPeriodIsTheMedianGapWithinPasses) {
    {
        ArchiveWriter w(file, "S");
        std::uint32_t uptime = 0;
        // Two passes an hour apart, a beacon every 14 s, every fifth missed.
        for (const std::int64_t pass_start : {1'000'000'000'000, 1'000'003'600'000})
            for (int i = 0; i < 30; ++i)
                if (i % 5 != 4) w.add(test::beacon_frame(pass_start + i * 14'000, ++uptime));
        w.commit();
    }
    ArchiveReader reader(file);
    const HeardPasses heard = heard_passes(reader, {});
    ASSERT_EQ(heard.passes.size(), 2u);
    EXPECT_EQ(heard.passes[0].beacons, 24);
    ASSERT_TRUE(heard.beacon_period_s.has_value());
    EXPECT_DOUBLE_EQ(*heard.beacon_period_s, 14.0);
    EXPECT_EQ(heard.passes, reader.passes({}));
}

}  // namespace
}  // namespace talvori
