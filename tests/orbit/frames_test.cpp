// Sidereal time, the Earth-fixed frame, look angles from stations anywhere, Doppler.
#include "frames.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "orbit_samples.hpp"

namespace talvori::orbit {
namespace {

using namespace std::chrono;

constexpr double DEG = std::numbers::pi / 180.0;

TEST(Frames, SiderealTimeOfValladosExample) {
    // Vallado, Fundamentals of Astrodynamics, example 3-5: 1992 August 20 12:14 UT1.
    const UtcTime t = sys_days(1992y / August / 20) + 12h + 14min;
    EXPECT_NEAR(gmst(t) / DEG, 152.578787810, 1e-7);
}

TEST(Frames, LookAnglesFromTheLocalAxes) {
    // On the equator at longitude 0 east is +y, north +z and up +x.
    const Station station(Geodetic{0.0, 0.0, 0.0});
    const Vec3 here = station.ecef_km();
    struct Case {
        Vec3 offset, velocity;
        double azimuth, elevation, range, range_rate;
    };
    const Case cases[] = {
        {{500, 0, 0}, {1, 0, 0}, 0.0, 90.0, 500, 1},     // overhead, climbing: moving away
        {{0, 0, 1000}, {0, 0, -2}, 0.0, 0.0, 1000, -2},  // north on the horizon, coming closer
        {{0, 1000, 0}, {0, 0, 3}, 90.0, 0.0, 1000, 0},
        {{0, -1000, 0}, {0, 0, 0}, 270.0, 0.0, 1000, 0},
        {{1000, 0, -1000}, {0, 0, 0}, 180.0, 45.0, std::sqrt(2.0) * 1000, 0},
    };
    for (const Case& c : cases) {
        const LookAngles look = station.look_at({here + c.offset, c.velocity});
        EXPECT_NEAR(look.azimuth_deg, c.azimuth, 1e-9);
        EXPECT_NEAR(look.elevation_deg, c.elevation, 1e-9);
        EXPECT_NEAR(look.range_km, c.range, 1e-9);
        EXPECT_NEAR(look.range_rate_km_s, c.range_rate, 1e-12);
    }
}

TEST(Frames, GeostationarySatelliteStandsStillOverTheEarth) {
    const Sgp4 geo(parse_tle(GEO_LINE1, GEO_LINE2));
    for (const auto after : {0min, 360min, 720min}) {
        const UtcTime t = floor<milliseconds>(geo.elements().epoch) + after;
        const EcefState ecef = teme_to_ecef(geo.propagate(t).teme, gmst(t));
        EXPECT_LT(norm(ecef.velocity_km_s), 0.005) << after.count();  // 3.07 km/s in TEME
        EXPECT_NEAR(norm(ecef.position_km), 42164.0, 10.0) << after.count();
    }
}

// The range rate is the time derivative of the range, wherever the station is.
TEST(Frames, RangeRateIsTheRangesDerivativeFromAnyStation) {
    const Sgp4 satellite(parse_tle(SUN_SYNC_LINE1, SUN_SYNC_LINE2));
    const UtcTime epoch = floor<milliseconds>(satellite.elements().epoch);
    const Geodetic stations[] = {
        {0.0, 0.0, 0.0},          // equator
        {89.9, 45.0, 300.0},      // near the north pole
        {-70.0, -120.0, 2500.0},  // Antarctic plateau
        {12.0, 180.0, 0.0},       // date line
        {12.0, -180.0, 0.0},      // the same place
        {12.0, 179.999, 0.0},
    };
    for (const Geodetic& where : stations) {
        const Station station(where);
        for (int minute = 0; minute < 200; minute += 7) {
            const UtcTime t = epoch + minutes(minute);
            const Look now = look(satellite, station, t);
            const Look before = look(satellite, station, t - 500ms);
            const Look after = look(satellite, station, t + 500ms);
            ASSERT_TRUE(now.ok() && before.ok() && after.ok());
            EXPECT_NEAR(now.angles.range_rate_km_s, after.angles.range_km - before.angles.range_km,
                        1e-4)
                << where.latitude_deg << "/" << where.longitude_deg << " at " << minute;
            EXPECT_GE(now.angles.azimuth_deg, 0.0);
            EXPECT_LT(now.angles.azimuth_deg, 360.0);
        }
    }
    // Either side of the date line is one place; a thousandth of a degree is 100 m away.
    for (int minute = 0; minute < 200; minute += 11) {
        const UtcTime t = epoch + minutes(minute);
        const LookAngles east = look(satellite, Station({12.0, 180.0, 0.0}), t).angles;
        const LookAngles west = look(satellite, Station({12.0, -180.0, 0.0}), t).angles;
        const LookAngles near = look(satellite, Station({12.0, 179.999, 0.0}), t).angles;
        EXPECT_NEAR(east.elevation_deg, west.elevation_deg, 1e-9);
        EXPECT_NEAR(east.range_km, west.range_km, 1e-6);
        EXPECT_NEAR(east.range_km, near.range_km, 0.2);
    }
}

TEST(Frames, StationCoordinatesOutOfRange) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Geodetic bad[] = {{90.5, 0, 0}, {-91, 0, 0}, {nan, 0, 0}, {0, -181, 0},
                            {0, 361, 0},  {0, nan, 0}, {0, 0, 1e6}, {0, 0, nan}};
    for (const Geodetic& where : bad) EXPECT_THROW(Station{where}, std::invalid_argument);
    EXPECT_NO_THROW(Station({-90, 360, -100}));
}

TEST(Frames, DopplerRaisesTheFrequencyOfAnApproachingSatellite) {
    // 7 km/s towards the station at 436.825 MHz: 10.2 kHz up.
    EXPECT_NEAR(doppler_shift_hz(-7.0, 436'825'000.0), 10'199.6, 0.1);
    EXPECT_NEAR(doppler_shift_hz(7.0, 436'825'000.0), -10'199.6, 0.1);
    EXPECT_EQ(doppler_shift_hz(0.0, 436'825'000.0), 0.0);
}

}  // namespace
}  // namespace talvori::orbit
