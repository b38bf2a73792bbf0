#include "pass_search.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <stdexcept>

namespace talvori::orbit {

namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;

constexpr double DEG2RAD = std::numbers::pi / 180.0;
constexpr double MU_KM3_S2 = 398600.8;  // WGS-72, as SGP4's
constexpr double EARTH_ROTATION_RAD_S = 7.292115146706979e-5;
// What of the elevation's largest possible rise a step below the horizon may use: the bound is
// for a spherical Earth and the osculating orbit; the margin covers the ellipsoid and drag.
constexpr double STEP_MARGIN = 0.8;
constexpr milliseconds SHORTEST_STEP{1000};
// 1 - 1/phi, the golden section's inner point.
constexpr double GOLDEN = 0.3819660112501051;

struct Sample {
    UtcTime t;
    double elevation_deg;  // less the minimum
    double azimuth_deg;
    double rise_rate_rad_s;  // bound on how fast the elevation can grow below the horizon
};

// Thrown by the evaluation when SGP4 fails; find_passes stops there.
struct OrbitFailed {
    Sgp4Error error;
    UtcTime t;
};

// The satellite's largest angular rate about the Earth's centre (at the perigee of its
// osculating orbit) plus the station's own, rad/s; 0 when the state is not a closed orbit.
double rise_rate_bound(const TemeState& s) {
    const double r = norm(s.position_km), v2 = dot(s.velocity_km_s, s.velocity_km_s);
    const double h = norm(cross(s.position_km, s.velocity_km_s));
    const double energy = v2 / 2.0 - MU_KM3_S2 / r;
    if (energy >= 0.0 || h <= 0.0) return 0.0;
    const double a = -MU_KM3_S2 / (2.0 * energy);
    const double e = std::sqrt(std::max(0.0, 1.0 - h * h / (MU_KM3_S2 * a)));
    const double perigee = a * (1.0 - e);
    return h / (perigee * perigee) + EARTH_ROTATION_RAD_S;
}

class Search {
  public:
    Search(const Sgp4& satellite, const Station& station, double min_elevation_deg)
        : satellite_(satellite), station_(station), min_elevation_deg_(min_elevation_deg) {
        const double period_s = satellite.period_minutes() * 60.0;
        up_step_ = std::clamp(milliseconds(std::llround(period_s * 1000.0 / 300.0)), SHORTEST_STEP,
                              milliseconds(300'000));
    }

    Sample at(UtcTime t) const {
        const Propagation p = satellite_.propagate(t);
        if (!p.ok()) throw OrbitFailed{p.error, t};
        const LookAngles look = station_.look_at(teme_to_ecef(p.teme, gmst(t)));
        return {t, look.elevation_deg - min_elevation_deg_, look.azimuth_deg,
                rise_rate_bound(p.teme)};
    }

    // The next instant to look at after s: far when the satellite is far below the horizon.
    UtcTime next(const Sample& s) const {
        const double horizon_gap_deg =
            std::min(min_elevation_deg_, 0.0) - (s.elevation_deg + min_elevation_deg_);
        milliseconds step = up_step_;
        if (horizon_gap_deg > 0.0 && s.rise_rate_rad_s > 0.0) {
            const double safe_s = STEP_MARGIN * horizon_gap_deg * DEG2RAD / s.rise_rate_rad_s;
            step = std::max(step, milliseconds(std::llround(safe_s * 1000.0)));
        }
        return s.t + step;
    }

    // The crossing between a sample below (or above) the minimum and one on the other side.
    Sample crossing(Sample a, Sample b) const {
        const bool rising = a.elevation_deg < 0.0;
        while (b.t - a.t > milliseconds(1)) {
            const Sample mid = at(a.t + (b.t - a.t) / 2);
            if ((mid.elevation_deg >= 0.0) == rising)
                b = mid;
            else
                a = mid;
        }
        return rising ? b : a;  // the first instant up, the last instant up
    }

    // The highest elevation between a and b, for an elevation with one maximum there.
    Sample highest(UtcTime a, UtcTime b) const {
        Sample x1 = at(a + milliseconds(std::llround(GOLDEN * double((b - a).count()))));
        Sample x2 = at(b - (x1.t - a));
        while (b - a > milliseconds(3)) {
            if (x1.elevation_deg < x2.elevation_deg) {
                a = x1.t;
                x1 = x2;
                x2 = at(a + milliseconds(std::llround((1.0 - GOLDEN) * double((b - a).count()))));
            } else {
                b = x2.t;
                x2 = x1;
                x1 = at(a + milliseconds(std::llround(GOLDEN * double((b - a).count()))));
            }
            if (x2.t <= x1.t) break;
        }
        return x1.elevation_deg >= x2.elevation_deg ? x1 : x2;
    }

    Pass make_pass(const Sample& aos, const Sample& top, const Sample& los) const {
        Pass pass;
        pass.aos = aos.t;
        pass.tca = top.t;
        pass.los = los.t;
        pass.max_elevation_deg = top.elevation_deg + min_elevation_deg_;
        pass.aos_azimuth_deg = aos.azimuth_deg;
        pass.los_azimuth_deg = los.azimuth_deg;
        return pass;
    }

    milliseconds up_step() const { return up_step_; }

  private:
    const Sgp4& satellite_;
    const Station& station_;
    double min_elevation_deg_;
    milliseconds up_step_;
};

}  // namespace

PassSearch find_passes(const Sgp4& satellite, const Station& station, UtcTime from, UtcTime to,
                       double min_elevation_deg) {
    if (!(std::fabs(min_elevation_deg) <= 90.0))
        throw std::invalid_argument("minimum elevation " + std::to_string(min_elevation_deg) +
                                    " is outside -90 to 90 degrees");
    PassSearch result;
    if (to < from) return result;
    const Search search(satellite, station, min_elevation_deg);

    // The pass under way: its rise, its highest sample so far and whether the rise was seen.
    std::optional<Sample> rise, best;
    bool rise_seen = true;
    std::optional<Sample> last_good;
    // The culmination is narrowed around the highest sample, except after a failure (where the
    // orbit may fail again).
    const auto close_pass = [&](const Sample& set, bool set_seen, bool narrow = true) {
        const UtcTime lo = std::max(rise->t, best->t - search.up_step());
        const UtcTime hi = std::min(set.t, best->t + search.up_step());
        Sample top = narrow && hi - lo > milliseconds(3) ? search.highest(lo, hi) : *best;
        if (best->elevation_deg > top.elevation_deg) top = *best;
        Pass pass = search.make_pass(*rise, top, set);
        pass.rise_seen = rise_seen;
        pass.set_seen = set_seen;
        result.passes.push_back(pass);
        rise.reset();
        best.reset();
    };

    try {
        Sample before_previous{}, previous = search.at(from);
        bool have_before_previous = false;
        last_good = previous;
        if (previous.elevation_deg >= 0.0) {
            rise = best = previous;
            rise_seen = false;
        }
        while (previous.t < to) {
            const Sample current = search.at(std::min(search.next(previous), to));
            last_good = current;
            if (!rise && current.elevation_deg >= 0.0) {  // rises
                rise = best = search.crossing(previous, current);
                rise_seen = true;
            }
            if (rise) {
                if (current.elevation_deg >= best->elevation_deg) best = current;
                if (current.elevation_deg < 0.0)
                    close_pass(search.crossing(previous, current), true);
            } else if (have_before_previous && previous.elevation_deg < 0.0 &&
                       previous.elevation_deg > before_previous.elevation_deg &&
                       previous.elevation_deg > current.elevation_deg &&
                       (previous.t - before_previous.t <= search.up_step() ||
                        current.t - previous.t <= search.up_step())) {
                // A top below the minimum at the samples, not in a step too short to rise in: a
                // short pass may lie between them.
                const Sample top = search.highest(before_previous.t, current.t);
                if (top.elevation_deg >= 0.0) {
                    rise = best = search.crossing(before_previous, top);
                    rise_seen = true;
                    close_pass(search.crossing(top, current), true);
                }
            }
            before_previous = previous;
            have_before_previous = true;
            previous = current;
        }
        if (rise) close_pass(previous, false);
    } catch (const OrbitFailed& failure) {
        result.error = failure.error;
        result.error_time = failure.t;
        // Narrowed to the first failing millisecond after the last good sample.
        for (UtcTime good = last_good ? last_good->t : failure.t; result.error_time - good > 1ms;) {
            const UtcTime mid = good + (result.error_time - good) / 2;
            const Propagation p = satellite.propagate(mid);
            if (p.ok()) {
                good = mid;
            } else {
                result.error_time = mid;
                result.error = p.error;
            }
        }
        if (rise) close_pass(*last_good, false, false);
    }
    return result;
}

}  // namespace talvori::orbit
