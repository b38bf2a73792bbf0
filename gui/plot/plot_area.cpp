#include "plot_area.hpp"

#include <QPainter>
#include <QVector>
#include <array>
#include <cmath>
#include <map>
#include <utility>

namespace talvori {
namespace {

constexpr int SUPERSAMPLING = 2;
constexpr QRgb PLOT_BACKGROUND = 0x080C14;
constexpr QRgb GRID_COLOUR = 0x162032;
constexpr QRgb WHITE = 0xFFFFFF;

// In canvas pixels: grid dashes of 3 every 6 and 1 thick, lines of 2, dots of radius 3 with a
// 1-pixel white outline.
constexpr double DASH_STEP = 6.0;
constexpr double DASH_LENGTH = 3.0;
constexpr double DASH_WIDTH = 1.0;
constexpr double LINE_WIDTH = 2.0;
constexpr double DOT_RADIUS = 3.0;
constexpr double DOT_OUTLINE = 1.0;

// A dot is the same few hundred pixels everywhere: painted once per phase and then copied,
// which costs a fraction of painting up to 1,200 antialiased circles. Dots are placed to the
// nearest half image pixel, a quarter of a canvas pixel.
class DotSprites {
  public:
    DotSprites(QRgb fill, double scale) {
        const double outer = DOT_RADIUS * scale;
        const double inner = (DOT_RADIUS - DOT_OUTLINE) * scale;
        centre_ = static_cast<int>(std::ceil(outer)) + 1;
        for (int phase = 0; phase < 4; ++phase) {
            QImage& sprite = sprites_[phase];
            sprite = QImage(2 * centre_ + 1, 2 * centre_ + 1, QImage::Format_ARGB32_Premultiplied);
            sprite.fill(Qt::transparent);
            QPainter painter(&sprite);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            const QPointF at(centre_ + 0.5 * (phase % 2), centre_ + 0.5 * (phase / 2));
            painter.setBrush(QColor(WHITE));
            painter.drawEllipse(at, outer, outer);
            painter.setBrush(QColor(fill));
            painter.drawEllipse(at, inner, inner);
        }
    }

    void draw(QPainter& painter, QPointF at) const {
        const auto [x, x_phase] = split_half(at.x());
        const auto [y, y_phase] = split_half(at.y());
        painter.drawImage(QPoint(x - centre_, y - centre_), sprites_[x_phase + 2 * y_phase]);
    }

  private:
    // A whole pixel and whether half a pixel is added, to the nearest half pixel.
    static std::pair<int, int> split_half(double v) {
        const double halves = std::round(v * 2);
        const double whole = std::floor(halves / 2);
        return {static_cast<int>(whole), static_cast<int>(halves - 2 * whole)};
    }

    int centre_ = 0;
    std::array<QImage, 4> sprites_;
};

// Drawing happens on the window thread only.
const DotSprites& dot_sprites(QRgb fill, double scale) {
    static std::map<std::pair<QRgb, double>, DotSprites> cache;
    const std::pair key{fill, scale};
    auto found = cache.find(key);
    if (found == cache.end()) found = cache.emplace(key, DotSprites(fill, scale)).first;
    return found->second;
}

void draw_grid(QPainter& painter, const PlotLayout& layout, double scale) {
    const QColor grid(GRID_COLOUR);
    for (int k = 0; k < PLOT_LEVELS; ++k) {
        const double y = (level_y(k, layout.ph) - PLOT_TOP - DASH_WIDTH / 2) * scale;
        for (double x = 0; x < layout.pw; x += DASH_STEP) {
            const double length = std::min(DASH_LENGTH, layout.pw - x);
            painter.fillRect(QRectF(x * scale, y, length * scale, DASH_WIDTH * scale), grid);
        }
    }
}

void draw_series(QPainter& painter, const PlotLayout& layout, const PlotSeries& series,
                 double scale) {
    QVector<QPointF> dots;
    dots.reserve(static_cast<qsizetype>(layout.point_count));
    for (std::size_t i = 0; i < layout.point_count; ++i) {
        const HoverTarget& target = layout.drawn_points[series.first + i];
        dots.append(QPointF((target.x - layout.left) * scale, (target.y - PLOT_TOP) * scale));
    }
    // Separate segments: one long stroked path costs the rasterizer far more. The dots cover
    // the joints.
    QVector<QLineF> segments;
    segments.reserve(dots.size());
    for (qsizetype i = 1; i < dots.size(); ++i) segments.append(QLineF(dots[i - 1], dots[i]));
    painter.setPen(
        QPen(QColor(series.metric->colour), LINE_WIDTH * scale, Qt::SolidLine, Qt::FlatCap));
    painter.drawLines(segments);

    const DotSprites& sprites = dot_sprites(series.metric->colour, scale);
    for (const QPointF& dot : dots) sprites.draw(painter, dot);
}

}  // namespace

QImage render_plot_area(const PlotLayout& layout, qreal dpr) {
    const QSize size(qRound(layout.pw * dpr), qRound(layout.ph * dpr));
    const double scale = SUPERSAMPLING * dpr;
    QImage image(size * SUPERSAMPLING, QImage::Format_RGB32);
    image.fill(QColor(PLOT_BACKGROUND));
    {
        // Lines are smoothed by the supersampling alone: the painter's own antialiasing of
        // hundreds of steep segments would double the cost of a drawing and change little once
        // the image is halved.
        QPainter painter(&image);
        draw_grid(painter, layout, scale);
        for (const PlotSeries& series : layout.series) draw_series(painter, layout, series, scale);
    }
    QImage area = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    area.setDevicePixelRatio(dpr);
    return area;
}

}  // namespace talvori
