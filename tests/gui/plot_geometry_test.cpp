// The plot's pure geometry and texts: hover search, tooltip placement and tooltip text.
#include <gtest/gtest.h>

#include "plot_hover.hpp"
#include "plot_texts.hpp"

namespace talvori {
namespace {

// Every target built here carries the same point data, so only the position and the metric key
// tell targets apart in these tests.
HoverTarget target_at(double x, double y, std::string_view key = "battery_v") {
    return {x, y, key, PlotPoint{"12:00:00", 3.7, 68, 5400, 1.5, 7}};
}

// The limit is a straight-line distance compared strictly. At 113.9 the dot lies 13.9 px away and
// is found. At 114, and at y = 86, it lies exactly 14 px away and is not.
TEST(PlotHover, FindsOnlyTargetsStrictlyNearerThanFourteenPixels) {
    const std::vector<HoverTarget> targets{target_at(100, 100)};
    EXPECT_TRUE(nearest_target(targets, 113.9, 100));
    EXPECT_FALSE(nearest_target(targets, 114, 100));
    EXPECT_FALSE(nearest_target(targets, 100, 86));
    EXPECT_TRUE(nearest_target(targets, 100 + 9.8, 100 + 9.8));  // 13.86 px
    // An empty target list gives no result rather than failing.
    EXPECT_FALSE(nearest_target({}, 100, 100));
}

// At x = 101 the first two targets tie at 1 px, and the one listed first wins. At x = 105 the
// third lies 3 px away against 5 px for the others.
TEST(PlotHover, NearestWinsAndEqualDistancesGoToTheEarlierTarget) {
    const std::vector<HoverTarget> targets{target_at(100, 100, "battery_v"),
                                           target_at(100, 100, "rssi"),
                                           target_at(108, 100, "uptime_hrs")};
    EXPECT_EQ(nearest_target(targets, 101, 100)->metric_key, "battery_v");
    EXPECT_EQ(nearest_target(targets, 105, 100)->metric_key, "uptime_hrs");
}

struct TooltipCase {
    const char* name;
    double x, y;
    int w, h;
    double box_x, box_y;
};

TEST(PlotTooltip, BoxFlipsLeftAndStaysInsideTheCanvas) {
    // The box sits 12 px right of the dot, or 187 px left of it near the right edge (700 - 187 =
    // 513). It sits 45 px above the dot, held at y ≥ 10 and y ≤ h - 85. So 200 - 45 = 155 becomes
    // 145, and on a 90 px canvas the bottom limit 5 overrides the top limit 10.
    const TooltipCase cases[] = {
        {"right of and above the dot", 100, 100, 880, 230, 112, 55},
        {"flipped left near the right edge", 700, 100, 880, 230, 513, 55},
        {"held at y = 10 near the top", 100, 30, 880, 230, 112, 10},
        {"held above the bottom edge", 100, 200, 880, 230, 112, 145},
        {"bottom limit wins on a low canvas", 100, 30, 880, 90, 112, 5},
    };
    for (const TooltipCase& c : cases) {
        const TooltipLayout box = layout_tooltip(target_at(c.x, c.y), c.w, c.h, "en");
        EXPECT_DOUBLE_EQ(box.box_x, c.box_x) << c.name;
        EXPECT_DOUBLE_EQ(box.box_y, c.box_y) << c.name;
        EXPECT_EQ(box.x, c.x) << c.name;
        EXPECT_EQ(box.y, c.y) << c.name;
    }
}

// The RSSI is shown negated, and 0 reads "N/A". The battery has three decimals (4.1234 gives
// 4.123) and the uptime two, followed by the raw seconds. In Spanish only the time and battery
// captions change.
TEST(PlotTooltip, FiveLinesInTheLanguageOfThePlot) {
    EXPECT_EQ(tooltip_text(PlotPoint{"12:34:56", 3.7, 68, 5400, 1.5, 7}, "en"),
              "Time:    12:34:56\n"
              "Beacon:  #7\n"
              "Battery: 3.700 V\n"
              "RSSI:    -68 dBm\n"
              "Uptime:  1.50 h (5400s)");
    EXPECT_EQ(tooltip_text(PlotPoint{"Now", 4.1234, 0, 0, 0.0, 255}, "es"),
              "Hora:    Now\n"
              "Beacon:  #255\n"
              "Bateria: 4.123 V\n"
              "RSSI:    N/A\n"
              "Uptime:  0.00 h (0s)");
}

}  // namespace
}  // namespace talvori
