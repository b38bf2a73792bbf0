#pragma once
// Geometry of one full drawing of the telemetry plot: value scales, axis labels, dot positions
// and time labels, in canvas pixels (origin top-left, y down). Computed apart from any painting
// so that the painter only follows it and every number can be checked.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "plot_point.hpp"

namespace talvori {

// Margins around the plot area inside the canvas. The left margin widens past PLOT_LEFT only
// when the widest axis label needs more.
inline constexpr int PLOT_LEFT = 58;
inline constexpr int PLOT_TOP = 14;
inline constexpr int PLOT_RIGHT_MARGIN = 28;
inline constexpr int PLOT_BOTTOM_MARGIN = 24;
// The axis labels end this far left of the plot area.
inline constexpr int AXIS_LABEL_GAP = 6;
// A canvas narrower or lower than this stays empty.
inline constexpr int MIN_CANVAS_SIDE = 40;
// The plot area is never smaller than this in either direction.
inline constexpr int MIN_PLOT_SIDE = 10;
// Grid and axis levels from bottom (0) to top.
inline constexpr int PLOT_LEVELS = 4;

inline constexpr std::uint32_t WAITING_COLOUR = 0x475569;
inline constexpr std::uint32_t SELECT_COLOUR = 0xFBBF24;
inline constexpr std::uint32_t TIME_LABEL_COLOUR = 0x94A3B8;

struct ValueRange {
    double bottom = 0.0;
    double span = 0.0;  // top less bottom, at least 0.001
};

// The vertical range of a metric whose values run from minimum to maximum.
ValueRange value_range(double minimum, double maximum, double default_padding);

// An axis value with the decimals its span calls for, a blank and the unit: "3.65 V".
std::string axis_label(double value, double span, std::string_view unit);

enum class TextAlign { left, centre, right };

// A text anchored at x (its left edge, centre or right edge) and centred vertically on y.
struct PlotText {
    std::string text;
    double x = 0.0;
    double y = 0.0;
    TextAlign align = TextAlign::centre;
    std::uint32_t colour = 0;

    bool operator==(const PlotText&) const = default;
};

// A drawn dot: its canvas position, its metric and the point it shows.
struct HoverTarget {
    double x = 0.0;
    double y = 0.0;
    std::string_view metric_key;
    PlotPoint point;

    bool operator==(const HoverTarget&) const = default;
};

// One active metric's line and dots: point_count targets of drawn_points from first.
struct PlotSeries {
    const PlotMetric* metric = nullptr;
    std::size_t first = 0;
};

enum class PlotContent {
    empty,    // canvas too small: nothing drawn
    message,  // a centred notice in a thin frame
    plot,
};

struct PlotLayout {
    PlotContent content = PlotContent::empty;
    int width = 0;  // canvas size
    int height = 0;
    std::optional<PlotText> message;
    // Plot area, top-left corner at (left, PLOT_TOP).
    int left = PLOT_LEFT;
    int pw = 0;
    int ph = 0;
    std::size_t point_count = 0;
    std::vector<PlotText> axis_labels;  // bottom to top
    std::vector<PlotText> time_labels;  // left to right
    std::vector<PlotSeries> series;     // active metrics in table order
    std::vector<HoverTarget> drawn_points;
};

// Width in canvas pixels of an axis label as the painter will draw it.
using TextWidth = std::function<double(std::string_view)>;

PlotLayout layout_plot(std::span<const PlotPoint> points, const PlotSelection& selection,
                       std::string_view lang, int width, int height,
                       const TextWidth& axis_label_width);

// Canvas y of grid level k, 0 at the bottom of the plot area.
double level_y(int k, int ph);

}  // namespace talvori
