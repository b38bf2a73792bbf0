/*
 * Paints the history plot widget and turns wheel and mouse input into view requests. It keeps the
 * buckets, the shown range, the titles and the empty text it was given. Every paint, hover, wheel
 * and release rebuilds the layout from these and the current size with layout_history. Zoom and
 * pan never change shown_ themselves: they emit view_requested, and the view changes only when
 * set_data brings the new buckets.
 */
#include "history_plot.hpp"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <QWheelEvent>
#include <cmath>

#include "palette.hpp"
#include "plot_painter.hpp"
#include "style.hpp"

namespace talvori {
namespace {

// Forward is a positive angleDelta; one notch backward shows 1/0.8, or 1.25 times, the span.
constexpr double ZOOM_PER_NOTCH = 0.8;  // a wheel notch forward shows this much of the span
// A zoom that would show less than one minute is ignored.
constexpr std::int64_t MIN_VIEW_MS = 60 * 1000;

// fromRgb reads the value as 0xRRGGBB with full opacity, ignoring the top byte.
QColor rgb_colour(std::uint32_t rgb) {
    return QColor::fromRgb(static_cast<QRgb>(rgb));
}

// text.x is the left end, right end or middle, as align says, and text.y is the vertical middle:
// the baseline goes half the ascent below it.
void draw_text(QPainter& painter, const PlotText& text) {
    const QString s = QString::fromStdString(text.text);
    const double w = painter.fontMetrics().horizontalAdvance(s);
    const double x = text.align == TextAlign::left    ? text.x
                     : text.align == TextAlign::right ? text.x - w
                                                      : text.x - w / 2.0;
    painter.setPen(rgb_colour(text.colour));
    painter.drawText(QPointF(x, text.y + painter.fontMetrics().ascent() / 2.0 - 1.0), s);
}

}  // namespace

HistoryPlot::HistoryPlot(QWidget* parent) : QWidget(parent) {
    setObjectName("history_plot");
    setMinimumHeight(150);
    // Tracking delivers move events without a button held, which the hover tooltip needs.
    setMouseTracking(true);
    setFont(mono_font(10));
}

void HistoryPlot::set_data(std::vector<Bucket> buckets, TimeRange shown) {
    buckets_ = std::move(buckets);
    shown_ = shown;
    // update only schedules a repaint, so several setters in a row lead to one paint.
    update();
}

void HistoryPlot::set_titles(std::array<QString, PLOT_METRICS.size()> titles) {
    titles_ = std::move(titles);
    update();
}

void HistoryPlot::set_empty_text(const QString& text) {
    empty_text_ = text.toStdString();
    update();
}

// Counts with PLOT_LEFT rather than the measured left margin, so no layout is needed.
int HistoryPlot::columns() const {
    return std::max(MIN_PLOT_SIDE, width() - PLOT_LEFT - PLOT_RIGHT_MARGIN);
}

HistoryLayout HistoryPlot::layout() const {
    return layout_history(buckets_, shown_, width(), height(), empty_text_, axis_label_width);
}

QString HistoryPlot::hover_text(double x) const {
    const HistoryLayout l = layout();
    // Outside the plot area, or with no plot, there is no text.
    if (l.content != PlotContent::plot || x < l.left || x > l.left + l.pw) return {};
    // The nearest column with beacons within a few pixels.
    const Bucket* best = nullptr;
    // Starting at 4 px means only columns within 4 px count; because of <=, the later of two
    // buckets at equal distance wins.
    double best_dx = 4.0;
    for (const Bucket& b : buckets_) {
        if (b.beacons == 0) continue;
        const double dx = std::abs(history_x(l, (b.start_ms + b.end_ms) / 2) - x);
        if (dx <= best_dx) best = &b, best_dx = dx;
    }
    if (best == nullptr) return {};
    // Gives the first beacon's time with seconds; with more beacons, " … HH:MM:SS (n)" adds the
    // last one's time and the beacon count.
    QString text = QString::fromStdString(utc_text(best->first_ms) + " UTC");
    if (best->beacons > 1)
        text += QStringLiteral(" … %1 (%2)")
                    .arg(QString::fromStdString(utc_text(best->last_ms).substr(11)))
                    .arg(best->beacons);
    for (std::size_t m = 0; m < PLOT_METRICS.size(); ++m) {
        const PlotMetric& metric = PLOT_METRICS[m];
        const auto v = bucket_value(*best, metric);
        text += '\n' + titles_[m] + ": ";
        // RSSI in whole dBm, as the cards and the report give it: "-74 dBm".
        const int decimals = metric.key == "rssi" ? 0 : 2;
        const QString unit =
            ' ' + QString::fromUtf8(metric.unit.data(), static_cast<qsizetype>(metric.unit.size()));
        // A metric with no value in the bucket shows N/A, one value shows when the minimum equals
        // the maximum, and otherwise the range shows with an en dash.
        if (!v)
            text += QStringLiteral("N/A");
        else if (v->first == v->second)
            text += QString::number(v->first, 'f', decimals) + unit;
        else
            text += QString::number(v->first, 'f', decimals) + QStringLiteral(" – ") +
                    QString::number(v->second, 'f', decimals) + unit;
    }
    return text;
}

void HistoryPlot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), QColor(colour::NIGHT));
    const HistoryLayout l = layout();
    // The message case draws a frame and the centred text; empty content, from a canvas too small,
    // leaves only the background.
    if (l.content == PlotContent::message) {
        painter.setPen(QColor(colour::SLATE_800));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
        draw_text(painter, *l.message);
        return;
    }
    if (l.content != PlotContent::plot) return;
    for (const HistoryPanel& panel : l.panels) {
        // Grid lines go at each axis label's height and at each time tick, within the panel.
        painter.setPen(QPen(QColor(colour::SLATE_800), 1));
        for (const PlotText& label : panel.axis_labels)
            painter.drawLine(QPointF(l.left, label.y), QPointF(l.left + l.pw, label.y));
        for (const double x : l.time_ticks)
            painter.drawLine(QPointF(x, panel.top), QPointF(x, panel.top + panel.height));
        for (const PlotText& label : panel.axis_labels) draw_text(painter, label);
        // panel.metric points into PLOT_METRICS, so its offset from the array's start is the
        // metric's index into titles_.
        painter.setPen(rgb_colour(panel.metric->colour));
        // The metric's title sits above its panel.
        painter.drawText(QPointF(l.left + 4, panel.top - 5),
                         titles_[static_cast<std::size_t>(panel.metric - PLOT_METRICS.data())]);
        painter.setPen(QPen(rgb_colour(panel.metric->colour), 1.4));
        for (const auto& run : panel.runs) {
            // Each column a stroke from its minimum to its maximum, joined to the next.
            QPainterPath path;
            for (std::size_t i = 0; i < run.size(); ++i) {
                const QPointF lo(run[i].x, run[i].y_min), hi(run[i].x, run[i].y_max);
                if (i == 0)
                    path.moveTo(lo);
                else
                    path.lineTo(lo);
                path.lineTo(hi);
            }
            // A one-column run also gets a small dot, so it stays visible when its minimum equals
            // its maximum.
            if (run.size() == 1) painter.drawEllipse(QPointF(run[0].x, run[0].y_min), 1.5, 1.5);
            painter.drawPath(path);
        }
    }
    for (const PlotText& label : l.time_labels) draw_text(painter, label);
}

void HistoryPlot::wheelEvent(QWheelEvent* event) {
    const HistoryLayout l = layout();
    if (l.content != PlotContent::plot || event->angleDelta().y() == 0) return;
    // A standard notch is 120 units; high-resolution wheels give fractions of a notch.
    const double notches = event->angleDelta().y() / 120.0;
    const double factor = std::pow(ZOOM_PER_NOTCH, notches);
    const std::int64_t centre = history_time(l, event->position().x());
    const double span = double(shown_.to_ms - shown_.from_ms) * factor;
    if (span < MIN_VIEW_MS) return;
    // Keeps the pointer's time at the same fraction of the view. Example: with shown 0 to
    // 3,600,000 and the pointer at 900,000, one notch forward gives span 2,880,000 and before
    // 720,000, so the view becomes 180,000 to 3,060,000 with the pointer still a quarter in.
    const double before = double(centre - shown_.from_ms) * factor;
    const auto from = centre - static_cast<std::int64_t>(before);
    emit view_requested(from, from + static_cast<std::int64_t>(span));
    event->accept();
}

void HistoryPlot::mousePressEvent(QMouseEvent* event) {
    // Only the left button starts a drag.
    if (event->button() == Qt::LeftButton) drag_from_ = event->position().x();
}

void HistoryPlot::mouseMoveEvent(QMouseEvent* event) {
    // No tooltip is shown while a drag is held.
    if (drag_from_) return;
    const QString text = hover_text(event->position().x());
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(event->globalPosition().toPoint(), text, this);
}

void HistoryPlot::mouseReleaseEvent(QMouseEvent* event) {
    if (!drag_from_ || event->button() != Qt::LeftButton) return;
    const HistoryLayout l = layout();
    const double dx = event->position().x() - *drag_from_;
    // Cleared before the checks, so any release of the left button ends the drag.
    drag_from_.reset();
    // Moves under 2 px count as clicks and request nothing.
    if (l.content != PlotContent::plot || std::abs(dx) < 2.0) return;
    // Dragging right gives a negative shift and moves the view earlier: with 3,600,000 ms over 800
    // px, a dx of 80 shifts it by -360,000 ms.
    const auto shift = history_time(l, l.left) - history_time(l, l.left + dx);
    emit view_requested(shown_.from_ms + shift, shown_.to_ms + shift);
}

}  // namespace talvori
