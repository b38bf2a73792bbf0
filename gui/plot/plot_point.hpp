#pragma once
// One point of the telemetry plot and the table of the metrics the plot can draw.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace talvori {

struct PlotPoint {
    std::string time;  // the caller's time label of the frame
    double battery_v = 0.0;
    int rssi = 0;  // magnitude in dBm; 0 means not available
    std::int64_t uptime_sec = 0;
    double uptime_hrs = 0.0;
    int beacon_id = 0;

    bool operator==(const PlotPoint&) const = default;
};

struct PlotMetric {
    std::string_view key;        // the PlotPoint field it plots
    std::string_view label_key;  // catalogue key of its check box text
    std::uint32_t colour;        // 0xRRGGBB
    std::uint32_t hover_colour;
    std::string_view unit;
    double default_padding;  // half the value range of flat data
    double (*value)(const PlotPoint&);
};

// The order is the drawing order, the hover search order and the statistics preference.
inline constexpr std::array<PlotMetric, 3> PLOT_METRICS{{
    {"battery_v", "plot_bat", 0xF59E0B, 0xD97706, "V", 0.15,
     [](const PlotPoint& p) { return p.battery_v; }},
    {"rssi", "plot_rssi", 0x38BDF8, 0x0284C7, "dBm", 5.0,
     [](const PlotPoint& p) { return static_cast<double>(p.rssi); }},
    {"uptime_hrs", "plot_uptime", 0x10B981, 0x059669, "h", 0.5,
     [](const PlotPoint& p) { return p.uptime_hrs; }},
}};

// Which metrics are ticked, in table order.
using PlotSelection = std::array<bool, PLOT_METRICS.size()>;

}  // namespace talvori
