/*
 * Computes, without painting, where every part of the history plot goes. layout_history first
 * turns each metric's bucket values into a value range and axis labels for its panel, because the
 * widest label fixes the left margin. Only then, with left and pw known, does history_x place the
 * columns, which are grouped into runs. After that, add_time_labels lays out the time axis.
 * bucket_value converts a bucket's stored minimum and maximum to the plotted unit, and
 * history_range pads them. utc_text gives fixed-width UTC text whose date and time parts the
 * labels and the hover text cut apart by position.
 */
#include "history_layout.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <ctime>

namespace talvori {
namespace {

constexpr std::int64_t MINUTE_MS = 60 * 1000;
constexpr std::int64_t HOUR_MS = 60 * MINUTE_MS;
constexpr std::int64_t DAY_MS = 24 * HOUR_MS;
// Time label steps, the smallest that keeps labels this far apart is taken.
constexpr std::array<std::int64_t, 17> TICK_STEPS{
    1000,          5000,           15000,          30000,          MINUTE_MS,  2 * MINUTE_MS,
    5 * MINUTE_MS, 10 * MINUTE_MS, 15 * MINUTE_MS, 30 * MINUTE_MS, HOUR_MS,    3 * HOUR_MS,
    6 * HOUR_MS,   12 * HOUR_MS,   DAY_MS,         7 * DAY_MS,     30 * DAY_MS};
// The least spacing, in canvas pixels, between neighbouring time labels.
constexpr double MIN_TICK_PX = 90.0;

// Rounds toward minus infinity, so a negative time falls in the second before it: -1 ms gives -1
// s, 23:59:59 of the day before the epoch, not 00:00:00. gmtime_r fills the local tm rather than
// static storage.
std::tm utc_tm(std::int64_t time_ms) {
    const std::time_t seconds =
        static_cast<std::time_t>(time_ms >= 0 ? time_ms / 1000 : -((-time_ms + 999) / 1000));
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    return tm;
}

// A low panel labels its bottom and top only, so that its labels never overlap.
constexpr int MIN_PANEL_FOR_ALL_LEVELS = 60;

// k 0 gives 0, the bottom, and k levels-1 gives 1, the top; for example, k 2 of 5 levels gives
// 0.5.
double level_fraction(int k, int levels) {
    return k / static_cast<double>(levels - 1);
}

// Picks the first step that is at least MIN_TICK_PX wide, else 30 days. Example: a one-hour span
// over 800 px makes 5 minutes 66.7 px, too narrow, and 10 minutes 133 px, which is taken.
void add_time_labels(HistoryLayout& layout) {
    const double span = static_cast<double>(layout.shown.to_ms - layout.shown.from_ms);
    std::int64_t step = TICK_STEPS.back();
    for (const std::int64_t s : TICK_STEPS)
        if (s / span * layout.pw >= MIN_TICK_PX) {
            step = s;
            break;
        }
    const double y = PLOT_TOP + (layout.height - PLOT_TOP - HISTORY_BOTTOM_MARGIN) + 10.0;
    // Rounds the start up to a multiple of step counted from the epoch, so labels fall on whole
    // minutes, hours or UTC midnights. For example, 125000 with a one-minute step gives 180000.
    const std::int64_t first = (layout.shown.from_ms + step - 1) / step * step;
    for (std::int64_t t = first; t <= layout.shown.to_ms; t += step) {
        const double x = history_x(layout, t);
        // utc_text writes "YYYY-MM-DD HH:MM", so the time starts at offset 11 and the date is the
        // first 10 characters; steps under a minute keep the seconds.
        const std::string text = utc_text(t, step < MINUTE_MS);
        // The time over its date; a step of days shows the date alone.
        const std::string time = step >= DAY_MS ? std::string() : text.substr(11);
        layout.time_ticks.push_back(x);
        layout.time_labels.push_back({time, x, y, TextAlign::centre, TIME_LABEL_COLOUR});
        layout.time_labels.push_back(
            {text.substr(0, 10), x, y + 13.0, TextAlign::centre, TIME_LABEL_COLOUR});
    }
}

}  // namespace

// Zero-padded fields keep every text the same width, which the substr offsets here and in the
// hover text depend on.
std::string utc_text(std::int64_t time_ms, bool with_seconds) {
    const std::tm tm = utc_tm(time_ms);
    std::string text = fmt::format("{:04}-{:02}-{:02} {:02}:{:02}", tm.tm_year + 1900,
                                   tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min);
    if (with_seconds) text += fmt::format(":{:02}", tm.tm_sec);
    return text;
}

// Any key other than battery_v and rssi reads the uptime field; a bucket with no samples of the
// metric gives nullopt.
std::optional<std::pair<double, double>> bucket_value(const Bucket& bucket,
                                                      const PlotMetric& metric) {
    const MinMax& m = metric.key == "battery_v" ? bucket.battery_mv
                      : metric.key == "rssi"    ? bucket.rssi
                                                : bucket.uptime_sec;
    if (m.count == 0) return std::nullopt;
    // RSSI is stored as a positive number, so negating it swaps the ends: stored 70 to 80 gives
    // -80 to -70 dBm.
    if (metric.key == "rssi") return std::pair{-double(m.max), -double(m.min)};
    // Millivolts become volts and seconds become hours: 3700 mV gives 3.7 V, and 7200 s gives 2 h.
    const double scale = metric.key == "battery_v" ? 1.0 / 1000.0 : 1.0 / 3600.0;
    return std::pair{m.min * scale, m.max * scale};
}

ValueRange history_range(double lowest, double highest, const PlotMetric& metric) {
    const ValueRange padded = value_range(lowest, highest, metric.default_padding);
    const double top = padded.bottom + padded.span;
    if (metric.key == "rssi") {
        // Padding that pushes the top above 0 dBm is cut so the top is 0: a bottom of -90 with a
        // span of 95 becomes a span of 90. A bottom that is not below 0 takes the metric's default
        // padding as its span.
        if (top <= 0.0) return padded;
        return {padded.bottom, -padded.bottom > 0.0 ? -padded.bottom : metric.default_padding};
    }
    // Otherwise a bottom below 0 is raised to 0, and the span becomes the old top: a bottom of
    // -0.2 with a span of 4.5 gives 0 to 4.3.
    if (padded.bottom >= 0.0) return padded;
    return {0.0, top > 0.0 ? top : metric.default_padding};
}

double history_x(const HistoryLayout& layout, std::int64_t time_ms) {
    // Held at 1 ms or more, so an empty range does not divide by zero. Example: with shown 0 to
    // 1000 ms, left 60 and pw 800, time 500 gives x 460.
    const double span = std::max<double>(1.0, double(layout.shown.to_ms - layout.shown.from_ms));
    return layout.left + double(time_ms - layout.shown.from_ms) / span * layout.pw;
}

std::int64_t history_time(const HistoryLayout& layout, double x) {
    // The inverse of history_x, rounded to the nearest millisecond; an x outside the plot area
    // gives a time outside shown.
    const double span = double(layout.shown.to_ms - layout.shown.from_ms);
    return layout.shown.from_ms +
           static_cast<std::int64_t>(std::llround((x - layout.left) / layout.pw * span));
}

HistoryLayout layout_history(std::span<const Bucket> buckets, TimeRange shown, int width,
                             int height, const std::string& empty_text,
                             const TextWidth& axis_label_width) {
    HistoryLayout layout;
    layout.width = width;
    layout.height = height;
    layout.shown = shown;
    // A canvas that is too small leaves content at its default, empty, so nothing is laid out.
    if (width < MIN_CANVAS_SIDE || height < MIN_CANVAS_SIDE) return layout;
    const bool any =
        std::any_of(buckets.begin(), buckets.end(), [](const Bucket& b) { return b.beacons > 0; });
    if (!any || shown.to_ms <= shown.from_ms) {
        layout.content = PlotContent::message;
        layout.message =
            PlotText{empty_text, width / 2.0, height / 2.0, TextAlign::centre, WAITING_COLOUR};
        return layout;
    }
    layout.content = PlotContent::plot;

    // Value ranges and axis labels first: the widest label sets the left margin of every panel.
    const int n = static_cast<int>(PLOT_METRICS.size());
    // The area never shrinks below MIN_PLOT_SIDE per panel, so on a short canvas the panels reach
    // past the bottom rather than collapse.
    const int area = std::max(n * MIN_PLOT_SIDE, height - PLOT_TOP - HISTORY_BOTTOM_MARGIN);
    const int panel_height = area / n;
    double widest = 0.0;
    for (int i = 0; i < n; ++i) {
        const PlotMetric& metric = PLOT_METRICS[static_cast<std::size_t>(i)];
        HistoryPanel panel;
        panel.metric = &metric;
        // Each panel's top is pushed down by the gap, the room its title is drawn in.
        panel.top = PLOT_TOP + i * panel_height + HISTORY_PANEL_GAP;
        panel.height = std::max(MIN_PLOT_SIDE, panel_height - HISTORY_PANEL_GAP);
        // With no bucket holding a value of this metric, lo and hi stay 0 and the range is built
        // around 0.
        double lo = 0.0, hi = 0.0;
        bool seen = false;
        for (const Bucket& b : buckets)
            if (const auto v = bucket_value(b, metric)) {
                lo = seen ? std::min(lo, v->first) : v->first;
                hi = seen ? std::max(hi, v->second) : v->second;
                seen = true;
            }
        panel.range = history_range(lo, hi, metric);
        const int levels = panel.height >= MIN_PANEL_FOR_ALL_LEVELS ? PLOT_LEVELS : 2;
        for (int k = 0; k < levels; ++k) {
            const double value = panel.range.bottom + level_fraction(k, levels) * panel.range.span;
            // x stays 0 until every label is measured and left is known.
            PlotText label{axis_label(value, panel.range.span, metric.unit), 0.0,
                           panel.top + panel.height * (1.0 - level_fraction(k, levels)),
                           TextAlign::right, metric.colour};
            widest = std::max(widest, axis_label_width(label.text));
            panel.axis_labels.push_back(std::move(label));
        }
        layout.panels.push_back(std::move(panel));
    }
    // Example: a widest label of 41.3 px gives 42 plus AXIS_LABEL_GAP, which is used only if it
    // exceeds PLOT_LEFT.
    layout.left = std::max(PLOT_LEFT, static_cast<int>(std::ceil(widest)) + AXIS_LABEL_GAP);
    layout.pw = std::max(MIN_PLOT_SIDE, width - layout.left - PLOT_RIGHT_MARGIN);

    for (HistoryPanel& panel : layout.panels) {
        for (PlotText& label : panel.axis_labels) label.x = layout.left - AXIS_LABEL_GAP;
        const auto y_of = [&](double v) {
            return panel.top + panel.height * (1.0 - (v - panel.range.bottom) / panel.range.span);
        };
        // A run ends at a bucket with beacons but no value of the metric (RSSI not available)
        // and where more than HISTORY_GAP_MS pass between one bucket's last beacon and the
        // next one's first.
        std::optional<std::int64_t> last_ms;
        for (std::size_t i = 0; i < buckets.size(); ++i) {
            const Bucket& b = buckets[i];
            // Empty buckets are skipped without touching last_ms, so a gap is judged by beacon
            // times alone.
            if (b.beacons == 0) continue;
            const auto v = bucket_value(b, *panel.metric);
            // Example: one bucket's last beacon at 10:00:00 and the next one's first at 10:02:30
            // are 150,000 ms apart, more than HISTORY_GAP_MS, so a new run begins; the first
            // bucket with a value always begins one.
            const bool gap = !last_ms || b.first_ms - *last_ms > HISTORY_GAP_MS;
            last_ms = b.last_ms;
            if (!v) {
                // Cleared so the next bucket that has a value starts a new run.
                last_ms.reset();
                continue;
            }
            if (gap || panel.runs.empty()) panel.runs.emplace_back();
            // Columns sit at their bucket's middle and keep the bucket's index.
            const double x = history_x(layout, (b.start_ms + b.end_ms) / 2);
            panel.runs.back().push_back({x, y_of(v->first), y_of(v->second), i});
        }
    }
    add_time_labels(layout);
    return layout;
}

}  // namespace talvori
