#pragma once
// Painting of the telemetry plot canvas from its computed geometry.
#include <QPixmap>

#include "plot_hover.hpp"
#include "plot_layout.hpp"

class QPainter;

namespace talvori {

inline constexpr QRgb CANVAS_BACKGROUND = 0x0B0F19;

// Width of an axis label in the font the picture draws it in.
double axis_label_width(std::string_view text);

// One full drawing of the canvas: frame or plot image, border, axis and time labels. dpr is
// the device pixel ratio of the screen that shows it.
QPixmap paint_plot_picture(const PlotLayout& layout, qreal dpr);

// The hover overlay, on top of the picture.
void paint_tooltip(QPainter& painter, const TooltipLayout& tooltip);

}  // namespace talvori
