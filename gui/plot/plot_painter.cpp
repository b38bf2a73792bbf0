/*
 * Paints a PlotLayout into a pixmap at the screen's device pixel ratio. An empty layout gives only
 * the background, and a message layout gives centred text inside a border. A plot layout gives the
 * render_plot_area image at (left, PLOT_TOP), with the border and labels drawn over it. The
 * tooltip is painted separately, on the painter the canvas supplies.
 */
#include "plot_painter.hpp"

#include <QFontMetricsF>
#include <QPainter>
#include <QString>

#include "plot_area.hpp"
#include "qt_text.hpp"
#include "style.hpp"

namespace talvori {
namespace {

constexpr QRgb BORDER_COLOUR = 0x1E293B;
constexpr QRgb TOOLTIP_FILL = 0x1E293B;
constexpr QRgb TOOLTIP_OUTLINE = 0x38BDF8;
constexpr QRgb TOOLTIP_TEXT = 0xF8FAFC;
constexpr QRgb WHITE = 0xFFFFFF;
constexpr int LABEL_POINTS = 8;
constexpr int MESSAGE_POINTS = 10;

QColor rgb_colour(std::uint32_t rgb) {
    return QColor(QRgb(rgb));
}

void draw_text(QPainter& painter, const PlotText& text) {
    // A box far larger than any label, anchored so that the alignment flags place the text.
    constexpr qreal FAR = 4096;
    // With TextDontClip the box size only matters for alignment: centring in a 4096 box centred on
    // (x, y) puts the text's centre there, and the left and right moves pin the box edge to x.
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
    painter.setPen(rgb_colour(text.colour));
    painter.drawText(box, flags, QString::fromStdString(text.text));
}

}  // namespace

double axis_label_width(std::string_view text) {
    // Uses the same font and point size as the labels in paint_plot_picture, so the widths in the
    // layout match the drawn text.
    return QFontMetricsF(mono_font_pt(LABEL_POINTS)).horizontalAdvance(qs(text));
}

QPixmap paint_plot_picture(const PlotLayout& layout, qreal dpr) {
    // The pixmap is sized in device pixels, and the ratio lets the painter keep working in canvas
    // pixels. Example: 800×230 at dpr 1.5 gives 1200×345.
    QPixmap picture(qRound(layout.width * dpr), qRound(layout.height * dpr));
    picture.setDevicePixelRatio(dpr);
    picture.fill(rgb_colour(CANVAS_BACKGROUND));
    if (layout.content == PlotContent::empty) return picture;

    QPainter painter(&picture);
    painter.setBrush(Qt::NoBrush);
    if (layout.message) {
        painter.setFont(segoe_font_pt(MESSAGE_POINTS, true));
        draw_text(painter, *layout.message);
        painter.setPen(rgb_colour(BORDER_COLOUR));
        // The rectangle is inset by one pixel so that the border stays inside the pixmap.
        painter.drawRect(QRectF(1, 1, layout.width - 2, layout.height - 2));
        return picture;
    }

    painter.drawImage(QPointF(layout.left, PLOT_TOP), render_plot_area(layout, dpr));
    painter.setPen(rgb_colour(BORDER_COLOUR));
    painter.drawRect(QRectF(layout.left, PLOT_TOP, layout.pw, layout.ph));
    painter.setFont(mono_font_pt(LABEL_POINTS));
    for (const PlotText& label : layout.axis_labels) draw_text(painter, label);
    for (const PlotText& label : layout.time_labels) draw_text(painter, label);
    return picture;
}

void paint_tooltip(QPainter& painter, const TooltipLayout& tooltip) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(rgb_colour(WHITE), 2.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QPointF(tooltip.x, tooltip.y), HALO_RADIUS, HALO_RADIUS);

    // Antialiasing is off for the box so its 1-pixel outline stays crisp; restore later gives back
    // the canvas painter's hints, pen, brush and font.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(rgb_colour(TOOLTIP_OUTLINE), 1.0));
    painter.setBrush(rgb_colour(TOOLTIP_FILL));
    painter.drawRect(QRectF(tooltip.box_x, tooltip.box_y, TOOLTIP_W, TOOLTIP_H));

    painter.setFont(mono_font_pt(LABEL_POINTS));
    painter.setPen(rgb_colour(TOOLTIP_TEXT));
    // The text starts 8 px right of and 6 px below the box corner, and is not clipped to the box.
    painter.drawText(QRectF(tooltip.box_x + 8, tooltip.box_y + 6, TOOLTIP_W, TOOLTIP_H),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip,
                     QString::fromStdString(tooltip.text));
    painter.restore();
}

}  // namespace talvori
