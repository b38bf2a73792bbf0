/*
 * Draws a polar sky view with the zenith at the centre and the horizon at the rim, with azimuth
 * running clockwise from the top. sky_disc_point maps each direction onto the disc. Each setter
 * stores its data and schedules a repaint. paintEvent draws the grid and the compass letters
 * first. It then draws either the empty text, or the pass track, the heard beacons, the AOS and
 * LOS marks and, last, the live position.
 */
#include "sky_plot.hpp"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "palette.hpp"
#include "style.hpp"

namespace talvori {
namespace {

constexpr double MARGIN = 22;  // room for the compass letters around the rim
// Elevations of the rings; 0 is the horizon rim.
constexpr double RINGS_DEG[] = {0, 30, 60};

double radians(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}

void draw_centred(QPainter& painter, QPointF at, const QString& text) {
    const QFontMetricsF metrics(painter.font());
    // Placing the baseline at y + half the ascent − 1 centres the glyphs roughly on at.
    painter.drawText(QPointF(at.x() - metrics.horizontalAdvance(text) / 2.0,
                             at.y() + metrics.ascent() / 2.0 - 1.0),
                     text);
}

}  // namespace

QPointF sky_disc_point(SkyDirection direction, QPointF centre, double radius) {
    // Clamping puts below-horizon directions on the rim. Example: elevation 30 and azimuth 90 on
    // radius 100 give r 66.7, placed 66.7 px right of the centre.
    const double elevation = std::clamp(direction.elevation_deg, 0.0, 90.0);
    const double r = radius * (90.0 - elevation) / 90.0;
    const double az = radians(direction.azimuth_deg);
    return {centre.x() + r * std::sin(az), centre.y() - r * std::cos(az)};
}

SkyPlot::SkyPlot(QWidget* parent) : QWidget(parent) {
    setObjectName("sky_plot");
    setMinimumSize(180, 180);
    setFont(ui_font(11, true));
}

void SkyPlot::set_compass(const std::array<QString, 4>& letters) {
    compass_ = letters;
    update();
}

void SkyPlot::set_track(std::vector<SkyDirection> track) {
    track_ = std::move(track);
    update();
}

void SkyPlot::set_heard(std::vector<SkyDirection> heard) {
    heard_ = std::move(heard);
    update();
}

void SkyPlot::set_live(std::optional<SkyDirection> live) {
    live_ = live;
    update();
}

void SkyPlot::set_empty_text(const QString& text) {
    empty_text_ = text;
    update();
}

QPointF SkyPlot::centre() const {
    return {width() / 2.0, height() / 2.0};
}

double SkyPlot::radius() const {
    // Half the shorter side less MARGIN, but at least 10; the 180-pixel minimum size gives 90 − 22
    // = 68.
    return std::max(10.0, std::min(width(), height()) / 2.0 - MARGIN);
}

void SkyPlot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), QColor(colour::NIGHT));
    const QPointF c = centre();
    const double r = radius();

    painter.setBrush(Qt::NoBrush);
    for (const double ring : RINGS_DEG) {
        // The horizon ring is drawn brighter than the 30° and 60° rings.
        painter.setPen(QPen(QColor(ring == 0 ? colour::SLATE_600 : colour::SLATE_800), 1));
        const double rr = r * (90.0 - ring) / 90.0;
        painter.drawEllipse(c, rr, rr);
    }
    painter.setPen(QPen(QColor(colour::SLATE_800), 1));
    painter.drawLine(QPointF(c.x() - r, c.y()), QPointF(c.x() + r, c.y()));
    painter.drawLine(QPointF(c.x(), c.y() - r), QPointF(c.x(), c.y() + r));

    painter.setFont(mono_font(9));
    painter.setPen(QColor(colour::SLATE_500));
    for (const double ring : {30.0, 60.0}) {
        // The ring labels sit on the 45° azimuth line, nudged 3 px right and 3 px up.
        const QPointF at = sky_disc_point({45.0, ring}, c, r);
        painter.drawText(at + QPointF(3, -3), QStringLiteral("%1°").arg(ring));
    }
    painter.setFont(font());
    painter.setPen(QColor(colour::SLATE_400));
    for (std::size_t i = 0; i < compass_.size(); ++i) {
        // Letter i goes at azimuth 90·i, so the array runs clockwise from the top, half a margin
        // outside the rim.
        const double az = radians(90.0 * static_cast<double>(i));
        draw_centred(
            painter,
            {c.x() + (r + MARGIN / 2.0) * std::sin(az), c.y() - (r + MARGIN / 2.0) * std::cos(az)},
            compass_[i]);
    }

    // Without a track, neither the heard beacons nor the live position are drawn.
    if (track_.empty()) {
        painter.setPen(QColor(colour::SLATE_400));
        painter.setFont(ui_font(12));
        draw_centred(painter, c + QPointF(0, r / 2.0), empty_text_);
        return;
    }
    // The path starts at the first point, so the first lineTo in the loop adds a zero-length
    // segment.
    QPainterPath path(sky_disc_point(track_.front(), c, r));
    for (const SkyDirection& d : track_) path.lineTo(sky_disc_point(d, c, r));
    painter.setPen(QPen(QColor(colour::SKY_400), 2));
    painter.drawPath(path);

    // The heard beacons under the marks, the satellite's place over everything.
    painter.setPen(QPen(QColor(colour::NIGHT), 1));
    // The night-coloured outline keeps overlapping beacon dots apart.
    painter.setBrush(QColor(colour::AMBER_400));
    for (const SkyDirection& d : heard_) painter.drawEllipse(sky_disc_point(d, c, r), 3.5, 3.5);

    painter.setFont(mono_font(9, true));
    // AOS is the first track point and LOS the last.
    const QPointF aos = sky_disc_point(track_.front(), c, r);
    const QPointF los = sky_disc_point(track_.back(), c, r);
    painter.setBrush(QColor(colour::EMERALD_400));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(aos, 4.5, 4.5);
    painter.setBrush(QColor(colour::RED_400));
    painter.drawEllipse(los, 4.5, 4.5);
    // The marks' names sit on the inside of the rim, towards the centre.
    const auto inward = [&](QPointF at) {
        const QPointF towards = c - at;
        const double length = std::hypot(towards.x(), towards.y());
        // A mark within 1 px of the centre stays where it is, which avoids dividing by a near-zero
        // length; any other mark moves 16 px towards the centre.
        return length < 1 ? at : at + towards * (16.0 / length);
    };
    painter.setPen(QColor(colour::EMERALD_400));
    draw_centred(painter, inward(aos), QStringLiteral("AOS"));
    painter.setPen(QColor(colour::RED_400));
    draw_centred(painter, inward(los), QStringLiteral("LOS"));

    if (live_) {
        const QPointF at = sky_disc_point(*live_, c, r);
        painter.setBrush(QColor(colour::WHITE));
        painter.setPen(QPen(QColor(colour::SKY_400), 2));
        painter.drawEllipse(at, 6, 6);
    }
}

}  // namespace talvori
