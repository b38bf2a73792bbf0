/*
 * Drives the sky display. A one-second timer calls refresh, which asks the SkyWatch for the sky at
 * the clock's current time and hands it to the header and, once attached, to the passes page.
 */
#include "sky_control.hpp"

#include <utility>

namespace talvori {
SkyControl::SkyControl(HeaderBar& header, WallClock clock, QObject* parent)
    : QObject(parent), header_(header), clock_(std::move(clock)) {
    connect(&timer_, &QTimer::timeout, this, &SkyControl::refresh);
    timer_.start(SKY_PERIOD_MS);
}

void SkyControl::follow(const Settings& settings) {
    watch_.follow(settings, rx_time_of(clock_()));
    header_.show_downlink(sky_station_of(settings).downlink_hz);
    refresh();
}

void SkyControl::refresh() {
    const RxTime now = rx_time_of(clock_());
    const SkyNow sky = watch_.at(now);
    header_.show_sky(sky, now);
    if (page_) page_->show_sky(sky, now);
}

}  // namespace talvori
