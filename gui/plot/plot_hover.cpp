/*
 * Picks the hover dot with a linear scan, and places the tooltip box beside that dot, held inside
 * the canvas.
 */
#include "plot_hover.hpp"

#include <cmath>

#include "plot_texts.hpp"

namespace talvori {

std::optional<HoverTarget> nearest_target(std::span<const HoverTarget> targets, double x,
                                          double y) {
    const HoverTarget* best = nullptr;
    // Starting at the radius makes any target at or beyond it lose, and the strict < keeps the
    // earlier of two equally near targets.
    double best_distance = HOVER_RADIUS;
    for (const HoverTarget& target : targets) {
        const double distance = std::hypot(target.x - x, target.y - y);
        if (distance < best_distance) {
            best_distance = distance;
            best = &target;
        }
    }
    if (best == nullptr) return std::nullopt;
    return *best;
}

TooltipLayout layout_tooltip(const HoverTarget& target, int width, int height,
                             std::string_view lang) {
    constexpr double GAP = 12.0;   // between the dot and the box's near side
    constexpr double RISE = 45.0;  // of the box's top above the dot
    double tx = target.x + GAP;
    double ty = target.y - RISE;
    // Example: a dot at x 700 on an 800-wide canvas gives tx 712, and the box would end at 887 >
    // 790, so it flips to 700 − 175 − 12 = 513.
    if (tx + TOOLTIP_W > width - TOOLTIP_EDGE) tx = target.x - TOOLTIP_W - GAP;
    if (ty < TOOLTIP_EDGE) ty = TOOLTIP_EDGE;
    if (ty + TOOLTIP_H > height - TOOLTIP_EDGE) ty = height - TOOLTIP_H - TOOLTIP_EDGE;
    return {target.x, target.y, tx, ty, tooltip_text(target.point, lang)};
}

}  // namespace talvori
