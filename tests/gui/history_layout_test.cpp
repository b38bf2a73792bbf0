// Geometry of the history plot: where its lines break.
#include "history_layout.hpp"

#include <gtest/gtest.h>

namespace talvori {
namespace {

// A fixed width of 7 per byte, so layout needs no font; a 5-byte label measures 35.0.
double label_width(std::string_view text) {
    return 7.0 * static_cast<double>(text.size());
}

// One beacon in a one-second bucket, with a constant battery and an uptime taken from first_ms in
// seconds. An rssi of 0 leaves the RSSI series empty, which the layout treats as not available.
Bucket bucket(std::int64_t start_ms, std::int64_t first_ms, std::int64_t last_ms, int rssi) {
    Bucket b;
    b.start_ms = start_ms;
    b.end_ms = start_ms + 1000;
    b.first_ms = first_ms;
    b.last_ms = last_ms;
    b.beacons = 1;
    b.battery_mv.add(7900);
    b.uptime_sec.add(first_ms / 1000);
    if (rssi != 0) b.rssi.add(rssi);
    return b;
}

// Lays the buckets out over 0 to 1,000,000 ms at 800 by 500. It first requires a plot rather than
// the message, then counts one panel's unbroken line runs.
std::size_t runs(std::span<const Bucket> buckets, std::size_t panel) {
    const HistoryLayout layout =
        layout_history(buckets, {0, 1'000'000}, 800, 500, "empty", label_width);
    EXPECT_EQ(layout.content, PlotContent::plot);
    return layout.panels.at(panel).runs.size();
}

TEST(HistoryLayout, ALineBreaksAfterMoreThanTwoMinutesWithoutBeacons) {
    struct Case {
        std::int64_t silence_ms;
        std::size_t runs;
    };
    // The silence runs from the first bucket's last_ms of 500 to the second's first_ms at 500 +
    // silence_ms. Exactly HISTORY_GAP_MS keeps one run; one millisecond more splits it in two.
    for (const Case c :
         {Case{HISTORY_GAP_MS - 1, 1}, Case{HISTORY_GAP_MS, 1}, Case{HISTORY_GAP_MS + 1, 2}}) {
        const Bucket buckets[] = {
            bucket(0, 0, 500, 90),
            bucket(500 + c.silence_ms, 500 + c.silence_ms, 500 + c.silence_ms, 91)};
        // Panels 0 to 2 are battery, RSSI and uptime, and all three must break alike.
        for (std::size_t panel = 0; panel < 3; ++panel)
            EXPECT_EQ(runs(buckets, panel), c.runs) << c.silence_ms << " panel " << panel;
    }
}

TEST(HistoryLayout, RssiZeroIsAGapInTheRssiLineOnly) {
    // The middle bucket has no RSSI, so battery stays one run while RSSI splits into the first
    // bucket alone and a run that starts at bucket index 2.
    const Bucket buckets[] = {bucket(0, 0, 0, 90), bucket(10'000, 10'000, 10'000, 0),
                              bucket(20'000, 20'000, 20'000, 92)};
    EXPECT_EQ(runs(buckets, 0), 1u);
    const HistoryLayout layout =
        layout_history(buckets, {0, 1'000'000}, 800, 500, "empty", label_width);
    const HistoryPanel& rssi = layout.panels[1];
    ASSERT_EQ(rssi.runs.size(), 2u);
    // Never a rise to 0: the RSSI axis spans the values heard only.
    EXPECT_LT(rssi.range.bottom + rssi.range.span, -80.0);
    EXPECT_EQ(rssi.runs[0].size(), 1u);
    EXPECT_EQ(rssi.runs[1][0].bucket, 2u);
}

// RSSI is drawn in dBm as the report gives it (74 is -74 dBm); battery and uptime axes never go
// below 0, nor the RSSI axis above it, however the values pad.
TEST(HistoryLayout, AxesStayOnTheSideOfZeroTheirQuantityLivesOn) {
    struct Case {
        const char* name;
        int rssi;  // 0: not available
        std::int64_t battery_mv;
        std::int64_t uptime_lo_sec, uptime_hi_sec;
    };
    // These cases check a missing RSSI, all-zero readings, where an RSSI of 1 plots as -1 dBm, and
    // an uptime span over the whole 32-bit range, against axes padded across zero.
    const Case cases[] = {
        {"RSSI 74", 74, 7900, 1000, 1000},
        {"RSSI 0", 0, 7900, 1000, 1000},
        {"flat zeros", 1, 0, 0, 0},
        {"uptime over the whole counter", 74, 7900, 0, 4'294'967'295},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bucket b;
        b.start_ms = b.first_ms = b.last_ms = 10'000;
        b.end_ms = 11'000;
        b.beacons = 2;
        b.battery_mv.add(c.battery_mv);
        b.uptime_sec.add(c.uptime_lo_sec);
        b.uptime_sec.add(c.uptime_hi_sec);
        // Left empty when the case's rssi is 0, as a missing reading.
        if (c.rssi != 0) b.rssi.add(c.rssi);
        const HistoryLayout layout =
            layout_history(std::span(&b, 1), {0, 1'000'000}, 800, 500, "empty", label_width);
        ASSERT_EQ(layout.panels.size(), 3u);
        const HistoryPanel& battery = layout.panels[0];
        const HistoryPanel& rssi = layout.panels[1];
        const HistoryPanel& uptime = layout.panels[2];
        EXPECT_GE(battery.range.bottom, 0.0);
        EXPECT_GE(uptime.range.bottom, 0.0);
        EXPECT_LE(rssi.range.bottom + rssi.range.span, 0.0);
        for (const HistoryPanel* panel : {&battery, &uptime})
            for (const PlotText& label : panel->axis_labels)
                EXPECT_NE(label.text.front(), '-') << label.text;
        for (const PlotText& label : rssi.axis_labels)
            EXPECT_TRUE(label.text.front() == '-' || label.text == "0.0 dBm") << label.text;
        if (c.rssi == 0) {
            EXPECT_TRUE(rssi.runs.empty());
        } else {
            ASSERT_EQ(rssi.runs.size(), 1u);
            const double y = rssi.runs[0][0].y_min;
            // y grows downward from the panel top. For rssi 74 the value -74 sits (-74 - bottom) /
            // span of the way up the panel.
            const double expected =
                rssi.top + rssi.height * (1.0 - (-c.rssi - rssi.range.bottom) / rssi.range.span);
            EXPECT_DOUBLE_EQ(y, expected);
            // bucket_value gives the metric's minimum and maximum; a single RSSI reading gives its
            // negated value twice.
            EXPECT_EQ(bucket_value(b, PLOT_METRICS[1]),
                      (std::pair{-double(c.rssi), -double(c.rssi)}));
        }
    }
}

TEST(HistoryLayout, TimeLabelsCarryTheDateAndNoBeaconsShowTheMessage) {
    const std::int64_t day = 1'788'703'402'000;  // 2026-09-06 14:03:22 UTC
    const Bucket buckets[] = {bucket(day, day, day, 90)};
    const HistoryLayout layout =
        layout_history(buckets, {day - 3'600'000, day + 3'600'000}, 800, 500, "", label_width);
    ASSERT_FALSE(layout.time_labels.empty());
    // Around a single beacon over two hours, the second time label carries the day rather than a
    // clock time.
    EXPECT_EQ(layout.time_labels[1].text, "2026-09-06");
    EXPECT_EQ(utc_text(day), "2026-09-06 14:03:22");

    // With no buckets, the layout holds the given message instead of panels.
    const HistoryLayout empty =
        layout_history({}, {0, 1000}, 800, 500, "nothing here", label_width);
    ASSERT_EQ(empty.content, PlotContent::message);
    EXPECT_EQ(empty.message->text, "nothing here");
}

}  // namespace
}  // namespace talvori
