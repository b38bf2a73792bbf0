#pragma once
// The plot area image: drawn with antialiasing at twice its size and down-sampled with a
// smoothing filter, so that lines and dot edges come out smooth. In it: the dashed grid, then
// per active metric its line and then its dots.
#include <QImage>

#include "plot_layout.hpp"

namespace talvori {

// dpr is the device pixel ratio of the screen that shows the image.
QImage render_plot_area(const PlotLayout& layout, qreal dpr);

}  // namespace talvori
