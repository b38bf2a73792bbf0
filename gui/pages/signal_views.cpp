/*
 * Paints the signal page's views. SignalView::paintEvent draws the shared frame and caption, then
 * hands each subclass the area below the caption. Each subclass's show_snapshot copies only what
 * it draws and calls update, so painting reads only those copies. The level meter maps dBFS
 * linearly onto a bar, the waterfall turns the spectrum rows into an image once per snapshot with
 * a colour scale set from the data's own noise floor, and the eye and Eb/N0 views scale their
 * traces and dots at paint time.
 */
#include "signal_views.hpp"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <array>
#include <cmath>

#include "palette.hpp"
#include "style.hpp"

namespace talvori {
namespace {

// Height kept for the caption at the top of each view, and the inner margin on the other sides.
constexpr double CAPTION_HEIGHT = 20;
constexpr double PAD = 6;
// The level meter's scale and where its bar turns amber.
constexpr float METER_MIN_DBFS = -60;
constexpr float METER_HOT_DBFS = -6;
// The waterfall's colour scale follows the input: its bottom a little below the noise floor (the
// power most bins exceed), its top this far above.
constexpr double FLOOR_QUANTILE = 0.2;
constexpr float FLOOR_MARGIN_DB = 5;
constexpr float WATERFALL_RANGE_DB = 50;
// The eye's vertical scale: symbol levels at +-1, room for overshoot.
constexpr double EYE_RANGE = 1.8;
// The Eb/N0 plot's top is at least 20 dB, raised in steps of 10 dB to fit the highest point.
constexpr double EBN0_MIN_TOP_DB = 20;

// A palette colour from its name string, with an opacity from 0 to 1.
QColor named(const char* colour, double alpha = 1) {
    QColor c(QString::fromLatin1(colour));
    c.setAlphaF(float(alpha));
    return c;
}

// The waterfall's colour of a power on the scale from bottom up: night, blue, sky, amber, red.
QRgb waterfall_colour(float dbfs, float bottom) {
    static const std::array<QColor, 5> stops = {named(colour::NIGHT), named(colour::BLUE),
                                                named(colour::SKY_400), named(colour::AMBER_400),
                                                named(colour::RED_400)};
    // Maps the 50 dB range onto the four gaps between the five stops: 20 dB above bottom gives x =
    // 0.4 * 4 = 1.6, so i = 1 and f = 0.6, 60% of the way from blue to sky. Powers outside the
    // range clamp to the end colours.
    const double x = std::clamp(double(dbfs - bottom) / double(WATERFALL_RANGE_DB), 0.0, 1.0) *
                     double(stops.size() - 1);
    // At x = 4.0 the index would pass the last gap; capping i at 3 gives f = 1, the last stop.
    const auto i = std::min(std::size_t(x), stops.size() - 2);
    const double f = x - double(i);
    const QColor& a = stops[i];
    const QColor& b = stops[i + 1];
    return qRgb(int(a.red() + f * (b.red() - a.red())),
                int(a.green() + f * (b.green() - a.green())),
                int(a.blue() + f * (b.blue() - a.blue())));
}

void draw_axis_text(QPainter& painter, const QRectF& box, int flags, const QString& text) {
    painter.setPen(named(colour::SLATE_400));
    painter.drawText(box, flags, text);
}

}  // namespace

SignalView::SignalView(QWidget* parent) : QWidget(parent) {
    setMinimumSize(120, 60);
}

void SignalView::set_caption(const QString& caption) {
    caption_ = caption;
    update();
}

void SignalView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the one-pixel border on whole pixels.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(named(colour::SLATE_700));
    painter.setBrush(named(colour::NIGHT));
    painter.drawRoundedRect(frame, 6, 6);
    painter.setFont(ui_font(11, true));
    painter.setPen(named(colour::SKY_400));
    painter.drawText(frame.adjusted(PAD + 2, 2, -PAD, 0).topLeft() + QPointF(0, 14), caption_);
    painter.setFont(ui_font(10));
    paint_content(painter, frame.adjusted(PAD, CAPTION_HEIGHT, -PAD, -PAD));
}

LevelMeter::LevelMeter(QWidget* parent) : SignalView(parent) {
    setObjectName("signal_level");
    setFixedHeight(58);
}

void LevelMeter::show_snapshot(const SignalSnapshot& snapshot) {
    level_ = snapshot.level_dbfs;
    peak_ = snapshot.peak_dbfs;
    clipping_ = snapshot.clipping;
    update();
}

void LevelMeter::paint_content(QPainter& painter, const QRectF& area) {
    const double text_width = 220;
    // The bar leaves 220 px plus padding on its right for the reading and clipping text, but never
    // narrows below 40 px.
    const QRectF bar(area.left(), area.top() + 4, std::max(40.0, area.width() - text_width - PAD),
                     area.height() - 8);
    // Linear from -60 dBFS or less at the bar's left to 0 at its right, so -15 dBFS lands three
    // quarters along.
    const auto x_of = [&](float dbfs) {
        return bar.left() + bar.width() *
                                double(std::clamp(dbfs, METER_MIN_DBFS, 0.0f) - METER_MIN_DBFS) /
                                double(-METER_MIN_DBFS);
    };
    painter.setPen(Qt::NoPen);
    painter.setBrush(named(colour::SLATE_800));
    painter.drawRoundedRect(bar, 3, 3);
    const char* fill = clipping_                 ? colour::RED_400
                       : level_ > METER_HOT_DBFS ? colour::AMBER_400
                                                 : colour::EMERALD_400;
    painter.setBrush(named(fill));
    painter.drawRoundedRect(QRectF(bar.topLeft(), QPointF(x_of(level_), bar.bottom())), 3, 3);
    painter.setPen(QPen(named(colour::SLATE_200), 2));
    painter.drawLine(QPointF(x_of(peak_), bar.top()), QPointF(x_of(peak_), bar.bottom()));
    const QRectF text(bar.right() + PAD, area.top(), area.right() - bar.right() - PAD,
                      area.height());
    painter.setFont(mono_font(12, true));
    painter.setPen(named(colour::SLATE_200));
    // At or below the monitor's floor the level reads as -inf.
    const QString reading = level_ <= SIGNAL_FLOOR_DBFS
                                ? QStringLiteral("-inf dBFS")
                                : QStringLiteral("%1 dBFS").arg(double(level_), 0, 'f', 1);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, reading);
    if (clipping_) {
        painter.setPen(named(colour::RED_400));
        painter.drawText(text, Qt::AlignRight | Qt::AlignVCenter, clipping_text_);
    }
}

WaterfallView::WaterfallView(QWidget* parent) : SignalView(parent) {
    setObjectName("signal_waterfall");
}

void WaterfallView::show_snapshot(const SignalSnapshot& snapshot) {
    band_hz_ = snapshot.sample_rate / 2;
    const std::size_t rows = snapshot.waterfall_rows();
    // One pixel per bin and per row, with at least one row so the image is never null.
    image_ = QImage(int(SPECTRUM_BINS), int(std::max<std::size_t>(rows, 1)), QImage::Format_RGB32);
    image_.fill(named(colour::NIGHT));
    if (rows == 0) return update();
    // The noise floor is the value at the 20% position of all powers in all rows, found with
    // nth_element on a copy rather than a full sort; the scale's bottom lies 5 dB below it.
    std::vector<float> sorted = snapshot.waterfall;
    const auto floor = sorted.begin() + std::ptrdiff_t(double(sorted.size()) * FLOOR_QUANTILE);
    std::nth_element(sorted.begin(), floor, sorted.end());
    const float bottom = *floor - FLOOR_MARGIN_DB;
    for (std::size_t r = 0; r < rows; ++r) {
        // The latest row at the top.
        auto* line = reinterpret_cast<QRgb*>(image_.scanLine(int(rows - 1 - r)));
        for (std::size_t b = 0; b < SPECTRUM_BINS; ++b) {
            line[b] = waterfall_colour(snapshot.waterfall[r * SPECTRUM_BINS + b], bottom);
        }
    }
    update();
}

void WaterfallView::paint_content(QPainter& painter, const QRectF& area) {
    const QRectF picture = area.adjusted(0, 0, 0, -16);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The rows kept fill the height only once the waterfall is full; until then from the top.
    const double height = picture.height() * double(image_.height()) / double(WATERFALL_ROWS);
    painter.drawImage(QRectF(picture.topLeft(), QSizeF(picture.width(), height)), image_);
    const QRectF axis(area.left(), picture.bottom(), area.width(), 16);
    for (int i = 0; i <= 4; ++i) {
        const double x = picture.left() + picture.width() * i / 4;
        // Five labels at quarters of the band from 0 to half the sample rate, e.g. 0, 6.0, 12.0,
        // 18.0 and 24.0 kHz at 48 kHz.
        const QString label = QStringLiteral("%1 kHz").arg(band_hz_ * i / 4 / 1000, 0, 'f', 1);
        const int align = i == 0 ? Qt::AlignLeft : i == 4 ? Qt::AlignRight : Qt::AlignHCenter;
        const double w = 60;
        // The end labels align to the picture's edges so they stay inside it; the middle ones
        // centre on their tick.
        const double left = i == 0 ? x : i == 4 ? x - w : x - w / 2;
        draw_axis_text(painter, QRectF(left, axis.top(), w, axis.height()), align | Qt::AlignBottom,
                       label);
    }
}

EyeView::EyeView(QWidget* parent) : SignalView(parent) {
    setObjectName("signal_eye");
}

void EyeView::show_snapshot(const SignalSnapshot& snapshot) {
    eye_ = snapshot.eye;
    update();
}

void EyeView::paint_content(QPainter& painter, const QRectF& area) {
    const auto y_of = [&](double v) {
        // Values of +-EYE_RANGE reach the area's top and bottom, so the symbol levels +-1 sit at
        // about 56% of the half-height from the centre.
        return area.center().y() - v * area.height() / 2 / EYE_RANGE;
    };
    painter.setPen(QPen(named(colour::SLATE_700), 1, Qt::DashLine));
    for (const double v : {-1.0, 0.0, 1.0}) {
        painter.drawLine(QPointF(area.left(), y_of(v)), QPointF(area.right(), y_of(v)));
    }
    painter.drawLine(QPointF(area.center().x(), area.top()),
                     QPointF(area.center().x(), area.bottom()));
    painter.setPen(QPen(named(colour::SKY_400, 0.18), 1.2));
    // eye_ holds traces of EYE_POINTS samples back to back; a remainder shorter than one trace is
    // not drawn, and the faint pen lets overlapping traces build up brightness.
    for (std::size_t t = 0; t + EYE_POINTS <= eye_.size(); t += EYE_POINTS) {
        QPainterPath path;
        for (std::size_t k = 0; k < EYE_POINTS; ++k) {
            // Each trace spans the full width; samples beyond the range are clamped to the edge.
            const QPointF p(area.left() + area.width() * double(k) / double(EYE_POINTS - 1),
                            y_of(std::clamp(double(eye_[t + k]), -EYE_RANGE, EYE_RANGE)));
            if (k == 0) {
                path.moveTo(p);
            } else {
                path.lineTo(p);
            }
        }
        painter.drawPath(path);
    }
}

EbN0View::EbN0View(QWidget* parent) : SignalView(parent) {
    setObjectName("signal_ebn0");
}

void EbN0View::show_snapshot(const SignalSnapshot& snapshot) {
    points_ = snapshot.ebn0;
    seconds_ = snapshot.seconds;
    update();
}

void EbN0View::paint_content(QPainter& painter, const QRectF& area) {
    const double label_width = 34;
    const QRectF plot = area.adjusted(label_width, 4, -4, -16);
    double top = EBN0_MIN_TOP_DB;
    // A best point of 23.4 dB makes the top 30 dB; with every point at 20 dB or below it stays 20.
    for (const EbN0Point& p : points_) top = std::max(top, std::ceil(p.ebn0_db / 10) * 10);
    // The time axis starts at the first point's time, or at the snapshot's time if that is earlier
    // (0 with no points), and spans at least one second so x_of never divides by zero.
    const double first = points_.empty() ? 0 : std::min(points_.front().seconds, seconds_);
    const double span = std::max(1.0, seconds_ - first);
    const auto x_of = [&](double s) { return plot.left() + plot.width() * (s - first) / span; };
    const auto y_of = [&](double db) {
        return plot.bottom() - plot.height() * std::clamp(db, 0.0, top) / top;
    };
    for (int i = 0; i <= 2; ++i) {
        const double db = top * i / 2;
        painter.setPen(QPen(named(colour::SLATE_700), 1, Qt::DashLine));
        painter.drawLine(QPointF(plot.left(), y_of(db)), QPointF(plot.right(), y_of(db)));
        draw_axis_text(painter, QRectF(area.left(), y_of(db) - 8, label_width - 4, 16),
                       Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("%1").arg(db));
    }
    const QRectF axis(plot.left(), plot.bottom(), plot.width(), 16);
    draw_axis_text(painter, axis, Qt::AlignLeft | Qt::AlignBottom,
                   QStringLiteral("%1 s").arg(first, 0, 'f', 0));
    draw_axis_text(painter, axis, Qt::AlignRight | Qt::AlignBottom,
                   QStringLiteral("%1 s").arg(first + span, 0, 'f', 0));
    painter.setPen(Qt::NoPen);
    for (const EbN0Point& p : points_) {
        painter.setBrush(named(p.fixed ? colour::AMBER_400 : colour::EMERALD_400));
        painter.drawEllipse(QPointF(x_of(p.seconds), y_of(p.ebn0_db)), 3.5, 3.5);
    }
}

}  // namespace talvori
