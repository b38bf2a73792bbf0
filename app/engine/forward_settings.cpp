/*
 * Builds the SatNOGS DB forwarder's SidsConfig from the settings. Text settings are read as they
 * are, number settings fall back to zero, and the timeout falls back to DEFAULT_SIDS_TIMEOUT_S
 * when it is unset or not a number.
 */
#include "forward_settings.hpp"

namespace talvori {

SidsConfig sids_config_of(const Settings& settings) {
    SidsConfig config;
    config.url = config_text(settings.sids_url);
    config.station = {
        .norad_id = parse_decimal_integer(config_text(settings.norad_id)).value_or(0),
        .callsign = config_text(settings.station_callsign),
        .latitude = config_number(settings.station_lat).value_or(0.0),
        .longitude = config_number(settings.station_lon).value_or(0.0),
    };
    config.timeouts.total =
        sids_request_timeout(config_number(settings.sids_timeout).value_or(DEFAULT_SIDS_TIMEOUT_S));
    return config;
}

}  // namespace talvori
