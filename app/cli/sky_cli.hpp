#pragma once
// The command line's sky: --predict (the passes to come) and --track (where the satellite
// stands, step by step, with the downlink's Doppler shift), from the elements and the station's
// place; --update-tle (the elements downloaded into the cache).
#include <optional>
#include <string>

#include "elements_store.hpp"
#include "sky.hpp"

namespace CLI {
class App;
}

namespace talvori {

struct SkyOptions {
    bool predict = false;
    bool track = false;
    bool update_tle = false;
    std::string tle;  // the elements file; empty: the setting tle_path
    double hours = 24.0;
    std::optional<double> min_elevation;  // absent: the setting min_elevation_deg
    std::optional<double> alt;            // absent: the setting station_altitude_m
    double step_s = 10.0;

    bool asked() const { return predict || track || update_tle; }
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

// Prints the passes or the track, or updates the elements; 0 done, 1 the elements could not be
// used or fetched, 2 a wrong argument.
int run_sky(const SkyOptions& o, const SkyRequest& request);

// The elements that --tle, the settings or the cache give; none when there are none. Elements
// that cannot be read are one "[-]" line (as print_status prints it) and failed; stale ones are
// one line on standard error, in the settings' language.
struct SkyElements {
    std::optional<LoadedElements> loaded;
    bool failed = false;
};
SkyElements sky_elements(const Settings& settings, const SkyOptions& o, const SkyRequest& r);

// The station of the settings with the options' latitude, longitude, height and minimum
// elevation.
SkyStation sky_station_for(const Settings& settings, const SkyOptions& o, const SkyRequest& r);

}  // namespace talvori
