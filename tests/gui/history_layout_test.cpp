// Geometry of the history plot: where its lines break.
#include "history_layout.hpp"

#include <gtest/gtest.h>

namespace talvori {
namespace {

double label_width(std::string_view text) {
    return 7.0 * static_cast<double>(text.size());
}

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
    for (const Case c :
         {Case{HISTORY_GAP_MS - 1, 1}, Case{HISTORY_GAP_MS, 1}, Case{HISTORY_GAP_MS + 1, 2}}) {
        const Bucket buckets[] = {
            bucket(0, 0, 500, 90),
            bucket(500 + c.silence_ms, 500 + c.silence_ms, 500 + c.silence_ms, 91)};
        for (std::size_t panel = 0; panel < 3; ++panel)
            EXPECT_EQ(runs(buckets, panel), c.runs) << c.silence_ms << " panel " << panel;
    }
}

TEST(HistoryLayout, RssiZeroIsAGapInTheRssiLineOnly) {
    const Bucket buckets[] = {bucket(0, 0, 0, 90), bucket(10'000, 10'000, 10'000, 0),
                              bucket(20'000, 20'000, 20'000, 92)};
    EXPECT_EQ(runs(buckets, 0), 1u);
    const HistoryLayout layout =
        layout_history(buckets, {0, 1'000'000}, 800, 500, "empty", label_width);
    const HistoryPanel& rssi = layout.panels[1];
    ASSERT_EQ(rssi.runs.size(), 2u);
    // Never a dip to 0: the RSSI axis spans the values heard only.
    EXPECT_GT(rssi.range.bottom, 80.0);
    EXPECT_EQ(rssi.runs[0].size(), 1u);
    EXPECT_EQ(rssi.runs[1][0].bucket, 2u);
}

TEST(HistoryLayout, TimeLabelsCarryTheDateAndNoBeaconsShowTheMessage) {
    const std::int64_t day = 1'788'703'402'000;  // 2026-09-06 14:03:22 UTC
    const Bucket buckets[] = {bucket(day, day, day, 90)};
    const HistoryLayout layout =
        layout_history(buckets, {day - 3'600'000, day + 3'600'000}, 800, 500, "", label_width);
    ASSERT_FALSE(layout.time_labels.empty());
    EXPECT_EQ(layout.time_labels[1].text, "2026-09-06");
    EXPECT_EQ(utc_text(day), "2026-09-06 14:03:22");

    const HistoryLayout empty =
        layout_history({}, {0, 1000}, 800, 500, "nothing here", label_width);
    ASSERT_EQ(empty.content, PlotContent::message);
    EXPECT_EQ(empty.message->text, "nothing here");
}

}  // namespace
}  // namespace talvori
