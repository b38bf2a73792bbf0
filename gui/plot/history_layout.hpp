#pragma once
// Geometry of the history plot: one panel per metric stacked over a shared UTC time axis, each
// with its own labelled value axis, drawn from the archive's min/max buckets (one per pixel
// column). Lines break where no beacon came for more than HISTORY_GAP_MS and, for RSSI, where
// it was not available. Computed apart from any painting so every number can be checked.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "beacon_history.hpp"
#include "plot_layout.hpp"

namespace talvori {

inline constexpr std::int64_t HISTORY_GAP_MS = 2 * 60 * 1000;
inline constexpr int HISTORY_BOTTOM_MARGIN = 34;  // two lines of time labels
inline constexpr int HISTORY_PANEL_GAP = 18;      // room for a panel's title

// One pixel column of a metric: its x and the y of its minimum and maximum.
struct HistoryColumn {
    double x = 0.0;
    double y_min = 0.0, y_max = 0.0;
    std::size_t bucket = 0;  // index into the buckets laid out

    bool operator==(const HistoryColumn&) const = default;
};

struct HistoryPanel {
    const PlotMetric* metric = nullptr;
    int top = 0, height = 0;
    ValueRange range;
    std::vector<PlotText> axis_labels;  // bottom to top
    // Runs of columns drawn as one line; a new run begins after a gap.
    std::vector<std::vector<HistoryColumn>> runs;
};

struct HistoryLayout {
    PlotContent content = PlotContent::empty;
    int width = 0, height = 0;
    std::optional<PlotText> message;
    int left = PLOT_LEFT, pw = 0;
    TimeRange shown;
    std::vector<HistoryPanel> panels;   // battery, RSSI, uptime
    std::vector<PlotText> time_labels;  // "HH:MM" over its date, left to right
    std::vector<double> time_ticks;     // x of each time label
};

// A metric's lowest and highest value in a bucket, in the plot's unit: V, dBm as the report
// gives it (RSSI 74 is -74 dBm) and h.
std::optional<std::pair<double, double>> bucket_value(const Bucket& bucket,
                                                      const PlotMetric& metric);

// A panel's value axis: values padded as the live plot pads them, the padding stopping at 0 for
// quantities that cannot cross it (battery and uptime never fall below 0 and RSSI in dBm never
// rises above it).
ValueRange history_range(double lowest, double highest, const PlotMetric& metric);

// Lays out buckets (oldest first, as ArchiveReader::decimate gives them) over shown. With no
// bucket holding a beacon, the layout is a centred message with empty_text.
HistoryLayout layout_history(std::span<const Bucket> buckets, TimeRange shown, int width,
                             int height, const std::string& empty_text,
                             const TextWidth& axis_label_width);

// The x of a time in the layout's plot area, and back.
double history_x(const HistoryLayout& layout, std::int64_t time_ms);
std::int64_t history_time(const HistoryLayout& layout, double x);

// "2026-09-06 14:03:22" (UTC), seconds dropped with with_seconds false.
std::string utc_text(std::int64_t time_ms, bool with_seconds = true);

}  // namespace talvori
