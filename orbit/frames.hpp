#pragma once
// From SGP4's TEME frame to what a ground station sees.
//
// TEME (true equator, mean equinox) turns into the Earth-fixed frame about the z axis by the
// Greenwich mean sidereal time (IAU 1982, with UT1 taken as UTC; polar motion is left out: both
// are far below what pointing an antenna or tuning a receiver can notice). The station is a
// point on the WGS-84 ellipsoid. Look angles are topocentric: azimuth from north through east,
// elevation above the plane tangent to the ellipsoid; the range rate is positive when the
// satellite moves away. Units: km, km/s, degrees, Hz.
#include "orbit_time.hpp"
#include "sgp4.hpp"
#include "vec3.hpp"

namespace talvori::orbit {

// Speed of light, km/s.
inline constexpr double SPEED_OF_LIGHT_KM_S = 299'792.458;

// Greenwich mean sidereal time at t, radians in [0, 2 pi).
double gmst(UtcTime t);

struct EcefState {
    Vec3 position_km;
    Vec3 velocity_km_s;  // relative to the rotating Earth
};
EcefState teme_to_ecef(const TemeState& teme, double gmst_rad);

struct Geodetic {
    double latitude_deg = 0;   // -90 to 90, north positive
    double longitude_deg = 0;  // -180 to 180 (or 0 to 360), east positive
    double height_m = 0;       // above the ellipsoid

    bool operator==(const Geodetic&) const = default;
};

struct LookAngles {
    double azimuth_deg = 0;  // [0, 360)
    double elevation_deg = 0;
    double range_km = 0;
    double range_rate_km_s = 0;
};

// A ground station, its position and local axes worked out once.
class Station {
  public:
    // Throws std::invalid_argument naming the coordinate when one is out of range or not finite.
    explicit Station(const Geodetic& where);

    const Geodetic& geodetic() const { return where_; }
    Vec3 ecef_km() const { return ecef_; }
    LookAngles look_at(const EcefState& satellite) const;

  private:
    Geodetic where_;
    Vec3 ecef_;
    Vec3 east_, north_, up_;
};

// Where the satellite is in the station's sky at t, or the propagation error.
struct Look {
    Sgp4Error error = Sgp4Error::none;
    LookAngles angles;

    bool ok() const { return error == Sgp4Error::none; }
};
Look look(const Sgp4& satellite, const Station& station, UtcTime t);

// The shift of a downlink at downlink_hz as received (first order in v/c): positive while the
// satellite approaches.
double doppler_shift_hz(double range_rate_km_s, double downlink_hz);

}  // namespace talvori::orbit
