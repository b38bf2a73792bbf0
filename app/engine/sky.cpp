/*
 * Builds a Sky from elements and answers pass and position queries for the station. checked runs
 * the SGP4 setup once and turns a failure into a runtime_error naming the catalogue number. passes
 * reports an orbit that fails as text, with the time it failed, while at throws instead.
 * sky_station_of reads the settings, falling back to 0 for the place and minimum elevation and to
 * 436825000 Hz for the downlink.
 */
#include "sky.hpp"

#include <fmt/format.h>

#include <stdexcept>

#include "elements_store.hpp"
#include "time_text.hpp"

namespace talvori {
namespace {

// Both constructors go through this, so a Sky never holds a satellite whose setup failed.
orbit::Sgp4 checked(const orbit::Elements& elements) {
    orbit::Sgp4 satellite(elements);
    if (satellite.init_error() != orbit::Sgp4Error::none)
        throw std::runtime_error(fmt::format("the elements of {} make no orbit: {}",
                                             elements.catalog_number,
                                             orbit::describe(satellite.init_error())));
    return satellite;
}

}  // namespace

SkyStation sky_station_of(const Settings& settings) {
    return {.where = {.latitude_deg = config_number(settings.station_lat).value_or(0.0),
                      .longitude_deg = config_number(settings.station_lon).value_or(0.0),
                      .height_m = config_number(settings.station_altitude_m).value_or(0.0)},
            .downlink_hz = static_cast<double>(
                parse_decimal_integer(config_text(settings.downlink_hz)).value_or(436'825'000)),
            .min_elevation_deg = config_number(settings.min_elevation_deg).value_or(0.0)};
}

Sky::Sky(std::string_view elements_text, long long norad_id, SkyStation station)
    : Sky(choose_elements(elements_text, norad_id), station) {}

Sky::Sky(const orbit::Elements& elements, SkyStation station)
    : station_(station), place_(station.where), satellite_(checked(elements)) {}

SkyPasses Sky::passes(RxTime from, RxTime to) const {
    const orbit::PassSearch search =
        orbit::find_passes(satellite_, place_, from, to, station_.min_elevation_deg);
    // The passes found before a failure are kept alongside the error.
    SkyPasses out{.passes = search.passes, .error = {}};
    if (!search.ok())
        out.error = fmt::format("{} (from {})", orbit::describe(search.error),
                                format_time_iso_utc(search.error_time));
    return out;
}

SkyPoint Sky::at(RxTime t) const {
    const orbit::Look look = orbit::look(satellite_, place_, t);
    if (!look.ok())
        throw std::runtime_error(
            fmt::format("{} at {}", orbit::describe(look.error), format_time_iso_utc(t)));
    return {
        .time = t,
        .look = look.angles,
        .doppler_hz = orbit::doppler_shift_hz(look.angles.range_rate_km_s, station_.downlink_hz)};
}

}  // namespace talvori
