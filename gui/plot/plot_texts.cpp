/*
 * Builds the plot's strings with fmt, and fetches the fixed words from the catalogue through
 * plot_text.
 */
#include "plot_texts.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include "catalogue.hpp"
#include "pick.hpp"

namespace talvori {
std::string_view plot_text(std::string_view lang, std::string_view key) {
    return t(pick(lang, "en", "pt"), key);
}

std::string frames_label(std::size_t count, std::string_view lang) {
    return fmt::format("{} {}", count, plot_text(lang, "plot_frames"));
}

std::string stats_line(std::span<const PlotPoint> points, const PlotSelection& selection,
                       std::string_view lang) {
    // Empty points return dashes before any selection check, so this line shows even when no
    // metric is ticked.
    if (points.empty()) return "Min: --    Mean: --    Max: --    Last: --";
    const auto chosen = std::find(selection.begin(), selection.end(), true);
    if (chosen == selection.end()) {
        return std::string(plot_text(lang, "plot_no_metric_selected"));
    }
    const PlotMetric& metric = PLOT_METRICS[chosen - selection.begin()];
    std::vector<double> values(points.size());
    // values keeps the point order, so values.back() is the newest point's value, which is
    // reported as Last.
    std::transform(points.begin(), points.end(), values.begin(), metric.value);
    const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
    // points is non-empty here, so the mean never divides by zero.
    const double mean =
        std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
    const std::string_view u = metric.unit;
    // Example: 3.80, 3.90 and 3.85 V give "Min: 3.80V   Mean: 3.85V   Max: 3.90V   Last: 3.85V".
    return fmt::format("Min: {:.2f}{}   Mean: {:.2f}{}   Max: {:.2f}{}   Last: {:.2f}{}", *lo, u,
                       mean, u, *hi, u, values.back(), u);
}

std::string tooltip_text(const PlotPoint& p, std::string_view lang) {
    // rssi holds a magnitude, so 87 shows as "-87 dBm" and 0 shows as N/A.
    const std::string rssi = p.rssi == 0 ? std::string("N/A") : fmt::format("-{} dBm", p.rssi);
    return fmt::format("{} {}\nBeacon:  #{}\n{} {:.3f} V\nRSSI:    {}\nUptime:  {:.2f} h ({}s)",
                       plot_text(lang, "plot_tooltip_time"), p.time, p.beacon_id,
                       plot_text(lang, "plot_tooltip_battery"), p.battery_v, rssi, p.uptime_hrs,
                       p.uptime_sec);
}

}  // namespace talvori
