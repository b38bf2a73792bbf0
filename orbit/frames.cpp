/*
 * Turns an SGP4 state into what a ground station sees. look() propagates to t, rotates the TEME
 * state into the Earth-fixed frame by gmst(t) with teme_to_ecef, and passes the result to
 * Station::look_at. A Station works out its Earth-fixed position and its east, north and up unit
 * vectors once, in its constructor, so each look_at only subtracts and projects. doppler_shift_hz
 * turns the range rate from look_at into a frequency offset.
 */
#include "frames.hpp"

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

namespace talvori::orbit {

namespace {

constexpr double PI = std::numbers::pi;
constexpr double TWOPI = 2.0 * PI;
constexpr double DEG2RAD = PI / 180.0;
// WGS-84.
constexpr double WGS84_A_KM = 6378.137;
constexpr double WGS84_F = 1.0 / 298.257223563;
// The Earth's rotation relative to the mean equinox, rad/s.
constexpr double EARTH_ROTATION_RAD_S = 7.292115146706979e-5;
// 2000 January 1 12h UTC (Julian date 2451545.0) in Unix milliseconds.
constexpr double J2000_UNIX_MS = 946'728'000'000.0;
constexpr double MS_PER_JULIAN_CENTURY = 86'400'000.0 * 36'525.0;

}  // namespace

double gmst(UtcTime t) {
    // Julian centuries of UTC from J2000. At exactly J2000, tut1 is 0 and seconds is 67310.54841,
    // so the angle comes to 280.46 degrees.
    const double tut1 =
        (double(t.time_since_epoch().count()) - J2000_UNIX_MS) / MS_PER_JULIAN_CENTURY;
    // IAU 1982, in seconds of time.
    const double seconds = -6.2e-6 * tut1 * tut1 * tut1 + 0.093104 * tut1 * tut1 +
                           (876600.0 * 3600.0 + 8640184.812866) * tut1 + 67310.54841;
    double angle = std::fmod(seconds * DEG2RAD / 240.0, TWOPI);  // 240 s of time per degree
    // fmod keeps the sign of its argument, so instants before J2000 give a negative angle; adding
    // 2 pi brings it back into [0, 2 pi).
    if (angle < 0.0) angle += TWOPI;
    return angle;
}

EcefState teme_to_ecef(const TemeState& teme, double gmst_rad) {
    const double c = std::cos(gmst_rad), s = std::sin(gmst_rad);
    const Vec3 r = teme.position_km, v = teme.velocity_km_s;
    EcefState out;
    out.position_km = {c * r.x + s * r.y, -s * r.x + c * r.y, r.z};
    // The velocity gets the same rotation as the position. The correction below uses the already
    // rotated position, because w x r must be taken in the Earth-fixed frame.
    const Vec3 v_rotated{c * v.x + s * v.y, -s * v.x + c * v.y, v.z};
    // Less the frame's own rotation: v - w x r, w along z.
    out.velocity_km_s = {v_rotated.x + EARTH_ROTATION_RAD_S * out.position_km.y,
                         v_rotated.y - EARTH_ROTATION_RAD_S * out.position_km.x, v_rotated.z};
    return out;
}

Station::Station(const Geodetic& where) : where_(where) {
    // Each test is negated so that a NaN, which fails every comparison, is rejected as well.
    if (!(std::fabs(where.latitude_deg) <= 90.0))
        throw std::invalid_argument("station latitude " + std::to_string(where.latitude_deg) +
                                    " is outside -90 to 90 degrees");
    // Both the signed and the 0 to 360 conventions pass; sin and cos give the same result for 350
    // and -10.
    if (!(where.longitude_deg >= -180.0 && where.longitude_deg <= 360.0))
        throw std::invalid_argument("station longitude " + std::to_string(where.longitude_deg) +
                                    " is outside -180 to 360 degrees");
    if (!(std::fabs(where.height_m) <= 100'000.0))
        throw std::invalid_argument("station height " + std::to_string(where.height_m) +
                                    " m is outside -100 to 100 km");
    const double lat = where.latitude_deg * DEG2RAD, lon = where.longitude_deg * DEG2RAD;
    const double sin_lat = std::sin(lat), cos_lat = std::cos(lat);
    const double sin_lon = std::sin(lon), cos_lon = std::cos(lon);
    const double e2 = WGS84_F * (2.0 - WGS84_F);
    // e2 is the first eccentricity squared. n is the radius of curvature at this latitude and
    // equals WGS84_A_KM at the equator.
    const double n = WGS84_A_KM / std::sqrt(1.0 - e2 * sin_lat * sin_lat);  // prime vertical
    const double h = where.height_m / 1000.0;
    ecef_ = {(n + h) * cos_lat * cos_lon, (n + h) * cos_lat * sin_lon,
             (n * (1.0 - e2) + h) * sin_lat};
    // These are local tangent-frame axes in ECEF components; up is the ellipsoid normal, not the
    // direction from the Earth's centre.
    east_ = {-sin_lon, cos_lon, 0.0};
    north_ = {-sin_lat * cos_lon, -sin_lat * sin_lon, cos_lat};
    up_ = {cos_lat * cos_lon, cos_lat * sin_lon, sin_lat};
}

LookAngles Station::look_at(const EcefState& satellite) const {
    const Vec3 rho = satellite.position_km - ecef_;
    const double e = dot(rho, east_), n = dot(rho, north_), u = dot(rho, up_);
    LookAngles out;
    out.range_km = norm(rho);
    double azimuth = std::atan2(e, n) / DEG2RAD;
    if (azimuth < 0.0) azimuth += 360.0;
    // A tiny negative atan2 result plus 360 can round to exactly 360, which is folded to 0 to keep
    // [0, 360).
    out.azimuth_deg = azimuth >= 360.0 ? 0.0 : azimuth;
    out.elevation_deg = std::atan2(u, std::hypot(e, n)) / DEG2RAD;
    // The station is fixed in ECEF, so the satellite's Earth-relative velocity is the relative
    // velocity. Its component along rho is positive while the satellite moves away.
    out.range_rate_km_s = dot(rho, satellite.velocity_km_s) / out.range_km;
    return out;
}

Look look(const Sgp4& satellite, const Station& station, UtcTime t) {
    const Propagation p = satellite.propagate(t);
    Look out;
    out.error = p.error;
    // When propagation fails, angles stay default-constructed and only error reports it.
    if (p.ok()) out.angles = station.look_at(teme_to_ecef(p.teme, gmst(t)));
    return out;
}

double doppler_shift_hz(double range_rate_km_s, double downlink_hz) {
    // Example: closing at 7 km/s (range rate -7) on 437 MHz gives about +10.2 kHz.
    return -downlink_hz * range_rate_km_s / SPEED_OF_LIGHT_KM_S;
}

}  // namespace talvori::orbit
