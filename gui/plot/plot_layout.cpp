/*
 * Turns points, a metric selection and a canvas size into a PlotLayout. A canvas that is too small
 * stays empty, and no points or no ticked metric gives a centred message. Otherwise each ticked
 * metric gets its own padded value range, mapped onto the shared plot area. The first ticked
 * metric's axis labels are laid out before pw is computed, because their widest text sets the left
 * margin, and pw and every dot's x depend on that margin. Series index into one flat drawn_points
 * vector, with point_count entries each.
 */
#include "plot_layout.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "plot_texts.hpp"

namespace talvori {
namespace {

// Data spanning less than this counts as flat, and is centred on its maximum with the metric's
// default padding.
constexpr double FLAT_DATA_RANGE = 0.001;
constexpr double MIN_SPAN = 0.001;

double level_fraction(int k) {
    // With PLOT_LEVELS 4, k from 0 to 3 gives the fractions 0, 1/3, 2/3 and 1.
    return k / static_cast<double>(PLOT_LEVELS - 1);
}

// x of point i of n: a lone point sits in the middle, more spread over the full width.
double point_x(std::size_t i, std::size_t n, const PlotLayout& layout) {
    if (n == 1) return layout.left + layout.pw / 2.0;
    // Example: with pw 300 and n 4, the points sit at left + 0, 100, 200 and 300.
    return layout.left + static_cast<double>(i) / static_cast<double>(n - 1) * layout.pw;
}

PlotLayout message_layout(PlotLayout layout, std::string_view text, std::uint32_t colour) {
    layout.content = PlotContent::message;
    layout.message = PlotText{std::string(text), layout.width / 2.0, layout.height / 2.0,
                              TextAlign::centre, colour};
    return layout;
}

ValueRange metric_range(std::span<const PlotPoint> points, const PlotMetric& metric) {
    // layout_plot returns before reaching here when points is empty, so lo and hi can be
    // dereferenced.
    const auto [lo, hi] = std::minmax_element(
        points.begin(), points.end(),
        [&](const PlotPoint& a, const PlotPoint& b) { return metric.value(a) < metric.value(b); });
    return value_range(metric.value(*lo), metric.value(*hi), metric.default_padding);
}

// The scale of the first active metric, bottom to top. The left margin grows past PLOT_LEFT
// when the widest label and its gap need more, so that no label is cut at the canvas edge.
void add_axis_labels(PlotLayout& layout, const PlotMetric& metric, const ValueRange& range,
                     const TextWidth& label_width) {
    double widest = 0.0;
    for (int k = 0; k < PLOT_LEVELS; ++k) {
        const double value = range.bottom + level_fraction(k) * range.span;
        PlotText label{axis_label(value, range.span, metric.unit), 0.0, level_y(k, layout.ph),
                       TextAlign::right, metric.colour};
        widest = std::max(widest, label_width(label.text));
        layout.axis_labels.push_back(std::move(label));
    }
    // Example: a widest label of 61.3 px gives ceil 62 + 6 = 68 > 58, so the plot area starts at x
    // 68 and the labels end at x 62.
    layout.left = std::max(PLOT_LEFT, static_cast<int>(std::ceil(widest)) + AXIS_LABEL_GAP);
    for (PlotText& label : layout.axis_labels) label.x = layout.left - AXIS_LABEL_GAP;
}

void add_series(PlotLayout& layout, std::span<const PlotPoint> points, const PlotMetric& metric,
                const ValueRange& range) {
    // first records where this series starts in drawn_points, before its own points are appended.
    layout.series.push_back({&metric, layout.drawn_points.size()});
    const std::size_t n = points.size();
    for (std::size_t i = 0; i < n; ++i) {
        const double y = PLOT_TOP + layout.ph -
                         (metric.value(points[i]) - range.bottom) / range.span * layout.ph;
        layout.drawn_points.push_back({point_x(i, n, layout), y, metric.key, points[i]});
    }
}

void add_time_labels(PlotLayout& layout, std::span<const PlotPoint> points) {
    const std::size_t n = points.size();
    const double y = PLOT_TOP + layout.ph + 10;
    if (n == 1) {
        layout.time_labels.push_back(
            {points[0].time, point_x(0, 1, layout), y, TextAlign::centre, TIME_LABEL_COLOUR});
        return;
    }
    // First, middle and last point; two points have no middle of their own.
    std::vector<std::size_t> indices{0, n / 2, n - 1};
    // unique drops consecutive duplicates: n 2 turns {0,1,1} into {0,1}, while n 3 keeps {0,1,2}.
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    for (const std::size_t i : indices) {
        const TextAlign align = i == 0       ? TextAlign::left
                                : i == n - 1 ? TextAlign::right
                                             : TextAlign::centre;
        layout.time_labels.push_back(
            {points[i].time, point_x(i, n, layout), y, align, TIME_LABEL_COLOUR});
    }
}

}  // namespace

ValueRange value_range(double minimum, double maximum, double default_padding) {
    double bottom = 0.0;
    double top = 0.0;
    // Example: RSSI from 62 to 98 pads by max(0.5, 36 × 0.15 = 5.4), giving bottom 56.6 and span
    // 46.8; battery values all at 3.85 V give bottom 3.70 and span 0.30.
    if (maximum - minimum < FLAT_DATA_RANGE) {
        bottom = maximum - default_padding;
        top = maximum + default_padding;
    } else {
        const double padding = std::max(default_padding * 0.1, (maximum - minimum) * 0.15);
        bottom = minimum - padding;
        top = maximum + padding;
    }
    // The floor keeps add_series from dividing by zero, even for flat data with zero padding.
    return {bottom, std::max(MIN_SPAN, top - bottom)};
}

std::string axis_label(double value, double span, std::string_view unit) {
    // A span of 0.30 picks 2 decimals, so 3.7 prints as "3.70 V".
    const int decimals = span < 0.15 ? 3 : span < 3.0 ? 2 : 1;
    return fmt::format("{:.{}f} {}", value, decimals, unit);
}

double level_y(int k, int ph) {
    return PLOT_TOP + ph - level_fraction(k) * ph;
}

PlotLayout layout_plot(std::span<const PlotPoint> points, const PlotSelection& selection,
                       std::string_view lang, int width, int height,
                       const TextWidth& axis_label_width) {
    PlotLayout layout;
    layout.width = width;
    layout.height = height;
    // This returns content empty with no message, and the painter then only fills the background.
    if (width < MIN_CANVAS_SIDE || height < MIN_CANVAS_SIDE) return layout;
    if (points.empty()) {
        return message_layout(std::move(layout), plot_text(lang, "plot_waiting"), WAITING_COLOUR);
    }
    if (std::find(selection.begin(), selection.end(), true) == selection.end()) {
        return message_layout(std::move(layout), plot_text(lang, "plot_select"), SELECT_COLOUR);
    }

    layout.content = PlotContent::plot;
    // ph is set first because the axis labels need level_y positions, while pw has to wait until
    // the labels have fixed the left margin.
    layout.ph = std::max(MIN_PLOT_SIDE, height - PLOT_TOP - PLOT_BOTTOM_MARGIN);
    layout.point_count = points.size();
    std::vector<std::pair<const PlotMetric*, ValueRange>> active;
    for (std::size_t m = 0; m < PLOT_METRICS.size(); ++m) {
        if (selection[m]) {
            active.emplace_back(&PLOT_METRICS[m], metric_range(points, PLOT_METRICS[m]));
        }
    }
    // Only the first active metric labels the axis; its labels set the left margin.
    add_axis_labels(layout, *active.front().first, active.front().second, axis_label_width);
    layout.pw = std::max(MIN_PLOT_SIDE, width - layout.left - PLOT_RIGHT_MARGIN);
    layout.drawn_points.reserve(points.size() * active.size());
    for (const auto& [metric, range] : active) add_series(layout, points, *metric, range);
    add_time_labels(layout, points);
    return layout;
}

}  // namespace talvori
