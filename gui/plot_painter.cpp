/*
 * Turns a computed PlotLayout into pixels. paint_plot_picture fills the canvas, stops there for an
 * empty layout, draws only a framed notice when the layout carries a message, and otherwise puts
 * the supersampled plot area at PLOT_LEFT, PLOT_TOP with its border and labels on top. Dot
 * positions in the layout are canvas coordinates; the plot area subtracts PLOT_LEFT and PLOT_TOP
 * to draw them in its own coordinates. paint_tooltip draws on a painter it is given, inside save
 * and restore, so the caller's pen, brush and hints are unchanged afterwards.
 */
#include "gui/plot_painter.hpp"

#include <QPainter>
#include <QPolygonF>
#include <QString>
#include <QVector>

#include "gui/plot_fonts.hpp"

namespace talvori {
namespace {

constexpr int SUPERSAMPLING = 2;
constexpr QRgb PLOT_BACKGROUND = 0x080C14;
constexpr QRgb GRID_COLOUR = 0x162032;
constexpr QRgb BORDER_COLOUR = 0x1E293B;
constexpr QRgb TOOLTIP_FILL = 0x1E293B;
constexpr QRgb TOOLTIP_OUTLINE = 0x38BDF8;
constexpr QRgb TOOLTIP_TEXT = 0xF8FAFC;
constexpr QRgb WHITE = 0xFFFFFF;

// In canvas pixels: dashes of 3 every 6, lines of 2, dots of radius 3 with a 1-pixel outline.
constexpr double DASH_STEP = 6.0;
constexpr double DASH_LENGTH = 3.0;
constexpr double LINE_WIDTH = 2.0;
constexpr double DOT_RADIUS = 3.0;
constexpr double DOT_OUTLINE = 1.0;
constexpr int LABEL_POINTS = 8;
constexpr int MESSAGE_POINTS = 10;

QColor colour(std::uint32_t rgb) {
    return QColor(QRgb(rgb));
}

// Example: right-aligned at x = 50 the box spans 50 − 4096 to 50, so the text ends at 50; the box
// is centred on y, so AlignVCenter centres the text on y.
void draw_text(QPainter& painter, const PlotText& text) {
    // A box far larger than any label, anchored so that the alignment flags place the text.
    constexpr qreal FAR = 4096;
    QRectF box(text.x - FAR / 2, text.y - FAR / 2, FAR, FAR);
    int flags = Qt::AlignVCenter | Qt::TextDontClip;
    switch (text.align) {
        case TextAlign::left:
            box.moveLeft(text.x);
            flags |= Qt::AlignLeft;
            break;
        case TextAlign::centre:
            flags |= Qt::AlignHCenter;
            break;
        case TextAlign::right:
            box.moveRight(text.x);
            flags |= Qt::AlignRight;
            break;
    }
    painter.setPen(colour(text.colour));
    painter.drawText(box, flags, QString::fromStdString(text.text));
}

void draw_grid(QPainter& painter, const PlotLayout& layout) {
    QVector<QLineF> dashes;
    for (int k = 0; k < PLOT_LEVELS; ++k) {
        const double y = level_y(k, layout.ph) - PLOT_TOP;
        // Example: with pw = 20 the dashes start at 0, 6, 12 and 18, and the last is cut by
        // std::min from 18–21 to 18–20.
        for (double x = 0; x < layout.pw; x += DASH_STEP) {
            dashes.append(QLineF(x, y, std::min(x + DASH_LENGTH, double(layout.pw)), y));
        }
    }
    painter.setPen(QPen(colour(GRID_COLOUR), 1.0, Qt::SolidLine, Qt::FlatCap));
    painter.drawLines(dashes);
}

void draw_series(QPainter& painter, const PlotLayout& layout, const PlotSeries& series) {
    QPolygonF dots;
    dots.reserve(static_cast<qsizetype>(layout.point_count));
    for (std::size_t i = 0; i < layout.point_count; ++i) {
        // Each series owns point_count consecutive targets in drawn_points, starting at
        // series.first.
        const HoverTarget& target = layout.drawn_points[series.first + i];
        dots.append(QPointF(target.x - PLOT_LEFT, target.y - PLOT_TOP));
    }
    const QColor metric_colour = colour(series.metric->colour);
    // A single point has no line, only its dot.
    if (dots.size() > 1) {
        painter.setPen(QPen(metric_colour, LINE_WIDTH, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(dots);
    }
    // The outline is centred on the circle's edge: this keeps the dot's outer radius.
    constexpr double r = DOT_RADIUS - DOT_OUTLINE / 2;
    painter.setPen(QPen(colour(WHITE), DOT_OUTLINE));
    painter.setBrush(metric_colour);
    // Dots come after the line, so they sit on top of it.
    for (const QPointF& dot : dots) painter.drawEllipse(dot, r, r);
}

}  // namespace

QImage render_plot_area(const PlotLayout& layout, qreal dpr) {
    // Example: pw = 300 at dpr 1.5 gives a 900-pixel-wide image, scaled down to 450 device pixels,
    // which is 300 logical pixels once the ratio is set.
    const qreal scale = SUPERSAMPLING * dpr;
    QImage image(qRound(layout.pw * scale), qRound(layout.ph * scale), QImage::Format_RGB32);
    image.fill(colour(PLOT_BACKGROUND));
    {
        // The painter lives in its own block so it has finished with the image before the image is
        // scaled.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(scale, scale);
        draw_grid(painter, layout);
        for (const PlotSeries& series : layout.series) draw_series(painter, layout, series);
    }
    QImage area = image.scaled(qRound(layout.pw * dpr), qRound(layout.ph * dpr),
                               Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    area.setDevicePixelRatio(dpr);
    return area;
}

QPixmap paint_plot_picture(const PlotLayout& layout, qreal dpr) {
    // The pixmap is sized in device pixels and marked with dpr, so later drawing uses logical
    // coordinates.
    QPixmap picture(qRound(layout.width * dpr), qRound(layout.height * dpr));
    picture.setDevicePixelRatio(dpr);
    picture.fill(colour(CANVAS_BACKGROUND));
    // An empty layout leaves just the background colour.
    if (layout.content == PlotContent::empty) return picture;

    QPainter painter(&picture);
    painter.setBrush(Qt::NoBrush);
    // A notice replaces the plot: italic text and a border inset by one pixel, with no plot area
    // or labels.
    if (layout.message) {
        painter.setFont(segoe_font_pt(MESSAGE_POINTS, true));
        draw_text(painter, *layout.message);
        painter.setPen(colour(BORDER_COLOUR));
        painter.drawRect(QRectF(1, 1, layout.width - 2, layout.height - 2));
        return picture;
    }

    // The area image carries dpr, so it is placed at its logical size.
    painter.drawImage(QPointF(PLOT_LEFT, PLOT_TOP), render_plot_area(layout, dpr));
    painter.setPen(colour(BORDER_COLOUR));
    // The border is drawn after the image, so it lies over the plot area's edge.
    painter.drawRect(QRectF(PLOT_LEFT, PLOT_TOP, layout.pw, layout.ph));
    painter.setFont(consolas_font_pt(LABEL_POINTS));
    for (const PlotText& label : layout.axis_labels) draw_text(painter, label);
    for (const PlotText& label : layout.time_labels) draw_text(painter, label);
    return picture;
}

void paint_tooltip(QPainter& painter, const TooltipLayout& tooltip) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour(WHITE), 2.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QPointF(tooltip.x, tooltip.y), HALO_RADIUS, HALO_RADIUS);

    // The box is drawn without antialiasing, so its 1-pixel outline is not blended into
    // neighbouring pixels.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(colour(TOOLTIP_OUTLINE), 1.0));
    painter.setBrush(colour(TOOLTIP_FILL));
    painter.drawRect(QRectF(tooltip.box_x, tooltip.box_y, TOOLTIP_W, TOOLTIP_H));

    painter.setFont(consolas_font_pt(LABEL_POINTS));
    painter.setPen(colour(TOOLTIP_TEXT));
    // The text starts 8 pixels right of and 6 below the box's corner and is not clipped to the
    // box.
    painter.drawText(QRectF(tooltip.box_x + 8, tooltip.box_y + 6, TOOLTIP_W, TOOLTIP_H),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip,
                     QString::fromStdString(tooltip.text));
    painter.restore();
}

}  // namespace talvori
