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
    return config;
}

}  // namespace talvori
