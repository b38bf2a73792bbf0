#pragma once
// The command line's sky: --predict (the passes to come) and --track (where the satellite
// stands, step by step, with the downlink's Doppler shift), from an elements file and the
// station's place.
#include <optional>
#include <string>

namespace CLI {
class App;
}

namespace talvori {

struct SkyOptions {
    bool predict = false;
    bool track = false;
    std::string tle;  // the elements file; empty: the setting tle_path
    double hours = 24.0;
    std::optional<double> min_elevation;  // absent: the setting min_elevation_deg
    std::optional<double> alt;            // absent: the setting station_altitude_m
    double step_s = 10.0;

    bool asked() const { return predict || track; }
};

void add_sky_options(CLI::App& app, SkyOptions& o);

// What the rest of the command line adds: the range, the output form, the station's latitude
// and longitude and the satellite's NORAD ID (absent: the settings').
struct SkyRequest {
    std::string from, to;  // ISO 8601 UTC; from empty: now
    bool json = false;
    std::optional<double> lat, lon;
    std::optional<long long> norad_id;
};

// Prints the passes or the track; 0 done, 1 the elements could not be used, 2 a wrong argument.
int run_sky(const SkyOptions& o, const SkyRequest& request);

}  // namespace talvori
