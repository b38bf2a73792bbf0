#pragma once
// Hover over the telemetry plot: which dot the pointer designates and where its tooltip goes.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "plot_layout.hpp"

namespace talvori {

// A dot is designated only from strictly nearer than this, in canvas pixels.
inline constexpr double HOVER_RADIUS = 14.0;

inline constexpr double TOOLTIP_W = 175.0;
inline constexpr double TOOLTIP_H = 75.0;
// The tooltip box keeps this far from the canvas edges where it can.
inline constexpr double TOOLTIP_EDGE = 10.0;
inline constexpr double HALO_RADIUS = 6.0;

// The target nearest to (x, y) within the hover radius; of equally near ones the earlier.
std::optional<HoverTarget> nearest_target(std::span<const HoverTarget> targets, double x, double y);

// The hover overlay: a halo around the dot and a text box beside it.
struct TooltipLayout {
    double x = 0.0;  // the dot's centre
    double y = 0.0;
    double box_x = 0.0;  // top-left corner of the box
    double box_y = 0.0;
    std::string text;  // its top-left corner at (box_x + 8, box_y + 6)

    bool operator==(const TooltipLayout&) const = default;
};

// The box sits right of the dot and above it; it flips left near the right edge, is held below
// the top edge and, winning over that, above the bottom edge of a width x height canvas.
TooltipLayout layout_tooltip(const HoverTarget& target, int width, int height,
                             std::string_view lang);

}  // namespace talvori
