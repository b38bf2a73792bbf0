#include "alarm_judge.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace talvori {
namespace {

using namespace std::chrono_literals;

const RxTime T0 = RxTime(std::chrono::milliseconds(1'800'000'000'000));

// A beacon at T0 + seconds with the given battery; each one a new transmission.
Reading beacon_at(double seconds, double battery_mv, std::uint32_t uptime = 0) {
    static std::uint32_t next_uptime = 1;
    Reading r{.time = T0 + std::chrono::milliseconds(static_cast<long long>(seconds * 1000)),
              .bootcount = 7,
              .uptime_sec = uptime != 0 ? uptime : next_uptime++};
    r.values[static_cast<std::size_t>(ValueId::battery_mv)] = {true, battery_mv, battery_mv};
    return r;
}

LimitSet battery_set(Limit limit) {
    LimitSet set{.name = "test"};
    set.limits[static_cast<std::size_t>(ValueId::battery_mv)] = limit;
    return set;
}

std::string levels(const std::vector<Condition>& conditions) {
    std::string text;
    for (const Condition& c : conditions) text += std::string(severity_name(c.severity)) + " ";
    return text;
}

struct ThresholdCase {
    const char* name;
    Limit limit;
    std::vector<double> battery;
    const char* changes;  // the levels the judge announced, in order
};

class Thresholds : public testing::TestWithParam<ThresholdCase> {};

TEST_P(Thresholds, GiveTheLevelChangesInOrder) {
    const ThresholdCase& c = GetParam();
    AlarmJudge judge(battery_set(c.limit));
    std::vector<Condition> out;
    for (std::size_t i = 0; i < c.battery.size(); ++i)
        judge.beacon(beacon_at(static_cast<double>(i) * 10, c.battery[i]), out);
    EXPECT_EQ(levels(out), c.changes);
}

const Limit FOUR{.red_low = 3300, .yellow_low = 3500, .yellow_high = 4150, .red_high = 4250};

INSTANTIATE_TEST_SUITE_P(
    Battery, Thresholds,
    testing::Values(
        ThresholdCase{"inside", FOUR, {3600, 4000, 4150, 3500}, ""},
        ThresholdCase{"yellow_low_then_back", FOUR, {3600, 3499, 3600}, "yellow normal "},
        ThresholdCase{"red_low_directly", FOUR, {3600, 3299, 3600}, "red normal "},
        ThresholdCase{"red_high_steps_down", FOUR, {4300, 4200, 4000}, "red yellow normal "},
        ThresholdCase{
            "only_a_high_limit", Limit{.yellow_high = 4000}, {100, 4001, 5000}, "yellow "},
        ThresholdCase{"persistence_needs_a_run",
                      Limit{.yellow_low = 3500, .persistence = 3},
                      {3400, 3400, 3600, 3400, 3400, 3400},
                      "yellow "},
        // A run of yellow then red rises to the mildest level of the run, then red on its own.
        ThresholdCase{"persistence_mildest_of_the_run",
                      Limit{.red_low = 3300, .yellow_low = 3500, .persistence = 2},
                      {3400, 3200, 3200, 3200},
                      "yellow red "},
        // Hovering on a limit: without a deadband every crossing is an alarm; with one, a
        // single alarm until the value is clearly back.
        ThresholdCase{"hovering_without_deadband",
                      Limit{.yellow_low = 3500},
                      {3499, 3501, 3499, 3501, 3499},
                      "yellow normal yellow normal yellow "},
        ThresholdCase{"hovering_with_deadband",
                      Limit{.yellow_low = 3500, .deadband = 10},
                      {3499, 3501, 3499, 3505, 3498, 3510},
                      "yellow normal "},
        ThresholdCase{"red_falls_to_yellow_inside_deadband",
                      Limit{.red_low = 3300, .yellow_low = 3500, .deadband = 20},
                      {3290, 3310, 3330, 3530},
                      "red yellow normal "}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(Thresholds, SensorChannelsJudgeTheirLowestAndHighestSample) {
    LimitSet set{.name = "t"};
    set.limits[static_cast<std::size_t>(ValueId::gss_a)] = Limit{.yellow_low = 10, .red_high = 900};
    AlarmJudge judge(set);
    BeaconTelemetry b;
    b.samples = {SensorSample{.gss_a = 500}, SensorSample{.gss_a = 950}};
    std::vector<Condition> out;
    judge.beacon(reading_of(b, T0), out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].rule, "gss_a");
    EXPECT_EQ(out[0].severity, Severity::red);
    EXPECT_EQ(out[0].value, 950);
}

TEST(Events, EachKindHoldsForTheBeaconThatShowsIt) {
    LimitSet set{.name = "t",
                 .reboot = EventRule{Severity::red},
                 .eps_mask_change = EventRule{},
                 .beacon_type_change = EventRule{}};
    AlarmJudge judge(set);
    std::vector<Condition> out;
    Reading r = beacon_at(0, 4000, 100);
    judge.beacon(r, out);
    const auto next = [&](auto change) {
        r.time += 10s;
        r.uptime_sec += 10;
        change(r);
        out.clear();
        judge.beacon(r, out);
        std::string text;
        for (const Condition& c : out)
            text += std::string(c.rule) + ":" + std::string(severity_name(c.severity)) + " ";
        return text;
    };
    EXPECT_EQ(next([](Reading&) {}), "");
    EXPECT_EQ(next([](Reading& b) { b.uptime_sec = 5; }), "reboot:red ");
    EXPECT_EQ(next([](Reading&) {}), "reboot:normal ");
    EXPECT_EQ(next([](Reading& b) { ++b.bootcount; }), "reboot:red ");
    EXPECT_EQ(next([](Reading& b) { b.eps_mask ^= 0x04; }),
              "reboot:normal eps_mask_change:yellow ");
    EXPECT_EQ(out[0].detail, "");
    EXPECT_EQ(out[1].detail, "EPS mask 0x00 -> 0x04 (bits 0x04)");
    EXPECT_EQ(next([](Reading& b) { b.beacon_type = 2; }),
              "eps_mask_change:normal beacon_type_change:yellow ");
    // The same transmission heard again changes nothing.
    r.time += 1s;
    out.clear();
    judge.beacon(r, out);
    EXPECT_TRUE(out.empty());
}

TEST(Events, BatteryTrendOverItsHours) {
    LimitSet set{.name = "t", .battery_trend = TrendRule{.mv_per_hour = 20, .hours = 6}};
    AlarmJudge judge(set);
    std::vector<Condition> out;
    // Steady for six hours, then falling 30 mV an hour: the slope over the window passes -20
    // mV/h some hours later; a steep fall over minutes alone (one pass) is not judged.
    double mv = 4000;
    for (int minute = 0; minute <= 6 * 60; minute += 30)
        judge.beacon(beacon_at(minute * 60, mv), out);
    EXPECT_TRUE(out.empty());
    for (int minute = 6 * 60 + 30; minute <= 14 * 60; minute += 30) {
        mv -= 15;
        judge.beacon(beacon_at(minute * 60, mv), out);
    }
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].rule, RULE_BATTERY_TREND);
    EXPECT_LT(out[0].value, -20);
    EXPECT_GT(out[0].time, T0 + 8h);

    AlarmJudge short_window(set);
    out.clear();
    for (int s = 0; s < 600; s += 20) short_window.beacon(beacon_at(s, 4000 - s), out);
    EXPECT_TRUE(out.empty());
}

// Two passes: 10:00-10:10 and 11:40-11:52 after T0's hour.
std::vector<PassWindow> two_passes() {
    return {{T0 + 10min, T0 + 20min}, {T0 + 100min, T0 + 112min}};
}

std::string watch_log(const std::vector<Condition>& out) {
    std::string text;
    for (const Condition& c : out) {
        text += std::string(c.rule) + ":" + std::string(severity_name(c.severity)) + "@" +
                std::to_string((c.time - T0) / 1s) + " ";
    }
    return text;
}

TEST(Watchdogs, StaleOnlyInsideAPredictedPass) {
    AlarmJudge judge({.name = "t", .stale = DurationRule{.seconds = 180}});
    judge.set_passes(two_passes());
    std::vector<Condition> out;
    judge.beacon(beacon_at(0, 4000), out);
    // Hours without a beacon outside the passes: nothing. In the first pass, three minutes
    // after it rose; it clears when the pass sets. In the second a beacon came at its start,
    // so staleness rises three minutes after that beacon, a beacon clears it, and it rises
    // again three minutes after the last beacon until the pass sets.
    judge.advance(T0 + 100min + 30s, out);
    judge.beacon(beacon_at(100 * 60 + 30, 4000), out);
    judge.advance(T0 + 105min, out);
    judge.beacon(beacon_at(105 * 60, 4000), out);
    judge.advance(T0 + 10h, out);
    EXPECT_EQ(watch_log(out),
              "stale:red@780 stale:normal@1200 stale:red@6210 stale:normal@6300 stale:red@6480 "
              "stale:normal@6720 ");
}

TEST(Watchdogs, StaleWithoutElementsIsJudgedAgainstTheLink) {
    AlarmJudge judge({.name = "t", .stale = DurationRule{.seconds = 60}});
    std::vector<Condition> out;
    judge.beacon(beacon_at(0, 4000), out);
    judge.advance(T0 + 10min, out);  // the link state unknown: nothing judged
    EXPECT_TRUE(out.empty());
    judge.link(true, T0 + 10min, out);
    judge.advance(T0 + 20min, out);
    judge.link(false, T0 + 30min, out);
    EXPECT_EQ(watch_log(out), "stale:red@660 stale:normal@1800 ");
    EXPECT_NE(out[0].detail.find("judged against the link alone"), std::string::npos);
}

TEST(Watchdogs, LinkDownCountsDuringAPredictedPass) {
    AlarmJudge judge({.name = "t", .link_down = DurationRule{.seconds = 60}});
    judge.set_passes(two_passes());
    std::vector<Condition> out;
    judge.link(false, T0, out);
    judge.advance(T0 + 50min, out);
    judge.link(true, T0 + 102min, out);
    EXPECT_EQ(watch_log(out),
              "link_down:red@660 link_down:normal@1200 link_down:red@6060 link_down:normal@6120 ");
}

}  // namespace
}  // namespace talvori
