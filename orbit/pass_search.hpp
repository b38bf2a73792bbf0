#pragma once
// Passes of a satellite over a station: when it rises above a minimum elevation (AOS), culminates
// (TCA, the highest elevation) and sets again (LOS).
//
// How they are found: the elevation is sampled from the start of the window to its end. Below
// the horizon the step is as long as the satellite cannot rise in it (its angular rate about the
// Earth's centre, at its perigee, plus the Earth's rotation, bounds how fast the elevation can
// grow there), so no pass is stepped over; above the horizon the step is a 300th of the orbital
// period (18 s for a low orbit). A sign change of elevation less minimum between two samples is
// narrowed by bisection to the millisecond; a sample higher than both its neighbours while
// below the minimum is searched (golden section) for a short pass whose top lies between them;
// the culmination is the highest sample narrowed by golden section. Every instant comes out
// within a few milliseconds of the true crossing.
//
// What comes back when the sky is not a simple rise and set:
// - up at the window's start: the pass begins at the start, rise_seen false;
// - still up at the window's end: the pass ends at the end, set_seen false. A geostationary
//   satellite in view is therefore one pass over the whole window, neither end seen;
// - never above the minimum (a geostationary satellite below the horizon, an orbit that never
//   reaches the station's latitude): no passes;
// - the orbit fails (decays, or its elements go out of range): the search stops with SGP4's error
//   code at the first failing instant after the last good sample, to the millisecond; the passes
//   before it stand, and a pass under way ends at the last good instant with set_seen false.
#include <chrono>
#include <vector>

#include "frames.hpp"
#include "orbit_time.hpp"
#include "sgp4.hpp"

namespace talvori::orbit {

struct Pass {
    UtcTime aos{}, tca{}, los{};
    double max_elevation_deg = 0;
    double aos_azimuth_deg = 0, los_azimuth_deg = 0;
    bool rise_seen = true;  // false: already up when the window began, aos is its start
    bool set_seen = true;   // false: still up when the window (or the orbit) ended

    std::chrono::milliseconds duration() const { return los - aos; }
};

struct PassSearch {
    std::vector<Pass> passes;
    Sgp4Error error = Sgp4Error::none;  // why the search stopped early
    UtcTime error_time{};               // the instant SGP4 failed at

    bool ok() const { return error == Sgp4Error::none; }
};

// The passes between from and to, oldest first. Throws std::invalid_argument for a minimum
// elevation outside -90 to 90 degrees.
PassSearch find_passes(const Sgp4& satellite, const Station& station, UtcTime from, UtcTime to,
                       double min_elevation_deg = 0.0);

}  // namespace talvori::orbit
