#pragma once
// Painting of the telemetry plot canvas from its computed geometry.
#include <QImage>
#include <QPixmap>

#include "gui/plot_hover.hpp"
#include "gui/plot_scale.hpp"

class QPainter;

namespace talvori {

inline constexpr QRgb CANVAS_BACKGROUND = 0x0B0F19;

// One full drawing of the canvas: frame or plot image, border, axis and time labels. dpr is
// the device pixel ratio of the screen that shows it.
QPixmap paint_plot_picture(const PlotLayout& layout, qreal dpr);

// The plot area, drawn with antialiasing at twice its size and down-sampled with a smoothing
// filter, so that lines and dot edges come out smooth: grid, then per metric its line, then its
// dots.
QImage render_plot_area(const PlotLayout& layout, qreal dpr);

// The hover overlay, on top of the picture.
void paint_tooltip(QPainter& painter, const TooltipLayout& tooltip);

}  // namespace talvori
