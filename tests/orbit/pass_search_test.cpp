// The pass search against a scan of every second, from stations on the equator, near a pole and
// on the date line; passes across midnight, of a geostationary satellite, of a decaying one.
#include "pass_search.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "orbit_samples.hpp"

namespace talvori::orbit {
namespace {

using namespace std::chrono;

// The passes as a scan of every second sees them: the first and last second at or above the
// minimum, the highest second.
struct ScannedPass {
    UtcTime first_up, highest, last_up;
    double max_elevation_deg;
};

std::vector<ScannedPass> scan(const Sgp4& satellite, const Station& station, UtcTime from,
                              UtcTime to, double min_elevation_deg) {
    std::vector<ScannedPass> passes;
    bool up = false;
    for (UtcTime t = from; t <= to; t += 1s) {
        const double elevation = look(satellite, station, t).angles.elevation_deg;
        if (elevation >= min_elevation_deg) {
            if (!up) passes.push_back({t, t, t, elevation});
            up = true;
            ScannedPass& pass = passes.back();
            pass.last_up = t;
            if (elevation > pass.max_elevation_deg) {
                pass.max_elevation_deg = elevation;
                pass.highest = t;
            }
        } else {
            up = false;
        }
    }
    return passes;
}

double elevation_at(const Sgp4& satellite, const Station& station, UtcTime t) {
    return look(satellite, station, t).angles.elevation_deg;
}

struct StationCase {
    const char* name;
    Geodetic where;
    double min_elevation_deg;
};

class PassesFromAnywhere : public testing::TestWithParam<StationCase> {};

TEST_P(PassesFromAnywhere, MatchTheScanOfEverySecond) {
    const StationCase& c = GetParam();
    const Sgp4 satellite(parse_tle(SUN_SYNC_LINE1, SUN_SYNC_LINE2));
    const Station station(c.where);
    const UtcTime from = floor<milliseconds>(satellite.elements().epoch);
    const UtcTime to = from + 24h;

    const PassSearch found = find_passes(satellite, station, from, to, c.min_elevation_deg);
    const auto scanned = scan(satellite, station, from, to, c.min_elevation_deg);
    ASSERT_TRUE(found.ok());
    ASSERT_FALSE(scanned.empty());
    ASSERT_EQ(found.passes.size(), scanned.size());
    for (std::size_t i = 0; i < scanned.size(); ++i) {
        const Pass& p = found.passes[i];
        const ScannedPass& s = scanned[i];
        SCOPED_TRACE(testing::Message() << c.name << " pass " << i);
        // The crossing lies in the second before the first second up (after the last).
        EXPECT_GT(p.aos, s.first_up - 1s);
        EXPECT_LE(p.aos, s.first_up);
        EXPECT_GE(p.los, s.last_up);
        EXPECT_LT(p.los, s.last_up + 1s);
        EXPECT_LE(abs(p.tca - s.highest), 1s);
        EXPECT_GE(p.max_elevation_deg, s.max_elevation_deg - 1e-9);
        EXPECT_LT(p.max_elevation_deg, s.max_elevation_deg + 0.01);
        // Each instant is the crossing to the millisecond.
        if (p.rise_seen) {
            EXPECT_LT(elevation_at(satellite, station, p.aos - 1ms), c.min_elevation_deg);
            EXPECT_GE(elevation_at(satellite, station, p.aos), c.min_elevation_deg);
        }
        if (p.set_seen) {
            EXPECT_GE(elevation_at(satellite, station, p.los), c.min_elevation_deg);
            EXPECT_LT(elevation_at(satellite, station, p.los + 1ms), c.min_elevation_deg);
        }
        EXPECT_NEAR(p.aos_azimuth_deg, look(satellite, station, p.aos).angles.azimuth_deg, 1e-9);
        EXPECT_NEAR(p.los_azimuth_deg, look(satellite, station, p.los).angles.azimuth_deg, 1e-9);
        EXPECT_EQ(p.duration(), p.los - p.aos);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Stations, PassesFromAnywhere,
    testing::Values(StationCase{"equator", {0.0, 0.0, 0.0}, 0.0},
                    StationCase{"near the north pole", {89.5, 30.0, 100.0}, 0.0},
                    StationCase{"date line, above 10 degrees", {-35.0, 180.0, 50.0}, 10.0},
                    StationCase{"Lisbon, below the horizon too", {38.7, -9.1, 80.0}, -2.0}),
    [](const auto& param) { return "case" + std::to_string(param.index); });

// A station under the satellite at midnight: the pass spans two dates.
TEST(Passes, APassAcrossMidnight) {
    const Sgp4 satellite(parse_tle(SUN_SYNC_LINE1, SUN_SYNC_LINE2));
    const UtcTime midnight = sys_days(2006y / June / 27);
    const Vec3 below = teme_to_ecef(satellite.propagate(midnight).teme, gmst(midnight)).position_km;
    const Station station(Geodetic{std::asin(below.z / norm(below)) * 180 / std::numbers::pi,
                                   std::atan2(below.y, below.x) * 180 / std::numbers::pi, 0.0});

    const PassSearch found = find_passes(satellite, station, midnight - 1h, midnight + 1h);
    ASSERT_EQ(found.passes.size(), 1u);
    const Pass& pass = found.passes[0];
    EXPECT_TRUE(pass.rise_seen && pass.set_seen);
    EXPECT_LT(pass.aos, midnight - 5min);
    EXPECT_GT(pass.los, midnight + 5min);
    // The station stands on the sphere's point below, not the ellipsoid's: a few seconds off.
    EXPECT_LE(abs(pass.tca - midnight), 5s);
    EXPECT_GT(pass.max_elevation_deg, 89.0);

    // Doppler: the downlink is shifted up while the satellite comes, down once it goes.
    for (const auto offset : {-240s, -60s, -5s}) {
        const Look before = look(satellite, station, pass.tca + offset);
        const Look after = look(satellite, station, pass.tca - offset);
        EXPECT_GT(doppler_shift_hz(before.angles.range_rate_km_s, 436'825'000.0), 0.0);
        EXPECT_LT(doppler_shift_hz(after.angles.range_rate_km_s, 436'825'000.0), 0.0);
        EXPECT_LT(std::fabs(doppler_shift_hz(before.angles.range_rate_km_s, 436'825'000.0)),
                  11'000.0);
    }
}

TEST(Passes, GeostationaryAlwaysOrNeverUp) {
    const Sgp4 geo(parse_tle(GEO_LINE1, GEO_LINE2));
    const UtcTime from = floor<milliseconds>(geo.elements().epoch);
    const Vec3 at = teme_to_ecef(geo.propagate(from).teme, gmst(from)).position_km;
    const double longitude = std::atan2(at.y, at.x) * 180 / std::numbers::pi;

    const Station under(Geodetic{30.0, longitude, 0.0});
    const PassSearch up = find_passes(geo, under, from, from + 24h * 7, 5.0);
    ASSERT_TRUE(up.ok());
    ASSERT_EQ(up.passes.size(), 1u);
    const Pass& pass = up.passes[0];
    EXPECT_FALSE(pass.rise_seen);
    EXPECT_FALSE(pass.set_seen);
    EXPECT_EQ(pass.aos, from);
    EXPECT_EQ(pass.los, from + 24h * 7);
    EXPECT_NEAR(pass.max_elevation_deg, 54.8, 0.5);

    const Station opposite(Geodetic{30.0, longitude > 0 ? longitude - 180 : longitude + 180, 0.0});
    const PassSearch never = find_passes(geo, opposite, from, from + 24h * 7);
    EXPECT_TRUE(never.ok());
    EXPECT_TRUE(never.passes.empty());
}

TEST(Passes, ADecayingOrbitStopsTheSearchWithItsError) {
    const Sgp4 satellite(parse_tle(DECAYING_LINE1, DECAYING_LINE2));
    const UtcTime from = floor<milliseconds>(satellite.elements().epoch);
    // Under the satellite at its epoch: it is up at the start and decays within the hour.
    const Vec3 below = teme_to_ecef(satellite.propagate(from).teme, gmst(from)).position_km;
    const Station station(Geodetic{std::asin(below.z / norm(below)) * 180 / std::numbers::pi,
                                   std::atan2(below.y, below.x) * 180 / std::numbers::pi, 0.0});

    const PassSearch found = find_passes(satellite, station, from, from + 24h);
    EXPECT_EQ(found.error, Sgp4Error::decayed);
    // The reference propagates at 50 minutes and fails at 55.
    EXPECT_GT(found.error_time, from + 50min);
    EXPECT_LE(found.error_time, from + 55min);
    EXPECT_NE(satellite.propagate(found.error_time).error, Sgp4Error::none);
    EXPECT_EQ(satellite.propagate(found.error_time - 1ms).error, Sgp4Error::none);
    ASSERT_FALSE(found.passes.empty());
    EXPECT_FALSE(found.passes.front().rise_seen);
    for (const Pass& p : found.passes) EXPECT_LE(p.los, found.error_time);

    // Elements that fail at their epoch give no passes and their error at once.
    std::string bad = DECAYING_LINE2;
    bad.replace(52, 11, " 0.00001000");
    const Sgp4 stillborn(parse_tle(DECAYING_LINE1, with_checksum(bad)));
    const PassSearch none = find_passes(stillborn, station, from, from + 24h);
    EXPECT_NE(none.error, Sgp4Error::none);
    EXPECT_EQ(none.error_time, from);
    EXPECT_TRUE(none.passes.empty());
}

TEST(Passes, MinimumElevationOutOfRange) {
    const Sgp4 satellite(parse_tle(SUN_SYNC_LINE1, SUN_SYNC_LINE2));
    const Station station(Geodetic{0, 0, 0});
    const UtcTime t = floor<milliseconds>(satellite.elements().epoch);
    EXPECT_THROW(find_passes(satellite, station, t, t + 1h, 91.0), std::invalid_argument);
    EXPECT_THROW(find_passes(satellite, station, t, t + 1h, std::nan("")), std::invalid_argument);
    EXPECT_TRUE(find_passes(satellite, station, t + 1h, t).passes.empty());
}

}  // namespace
}  // namespace talvori::orbit
