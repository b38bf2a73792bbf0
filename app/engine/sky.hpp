#pragma once
// The sky over the station: the satellite's orbit from its elements, the station's place, the
// passes to come and where the satellite stands at an instant, with the Doppler shift of the
// downlink. The engine's one door to the orbit layer.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bytes.hpp"
#include "frames.hpp"
#include "pass_search.hpp"
#include "settings.hpp"
#include "sgp4.hpp"

namespace talvori {

// Where the station is and what it listens to.
struct SkyStation {
    orbit::Geodetic where{};
    double downlink_hz = 436'825'000.0;
    double min_elevation_deg = 0.0;

    bool operator==(const SkyStation&) const = default;
};

// The station the settings describe.
SkyStation sky_station_of(const Settings& settings);

// The satellite at one instant, as seen from the station.
struct SkyPoint {
    RxTime time{};
    orbit::LookAngles look{};
    double doppler_hz = 0;  // positive while the satellite approaches
};

// Passes between two instants; an orbit that fails (decays) ends the list early and says why.
struct SkyPasses {
    std::vector<orbit::Pass> passes;
    std::string error;  // empty, or why the orbit could not be followed further, and from when
};

class Sky {
  public:
    // The elements in text (TLE, or OMM in JSON, XML or KVN): the set of catalogue number
    // norad_id, or the first set when norad_id is 0. Throws orbit::ElementsError for elements that
    // cannot be read (naming the field), std::runtime_error when the text holds no set of that
    // number or the elements make no orbit.
    Sky(std::string_view elements_text, long long norad_id, SkyStation station);
    // One set; throws std::runtime_error when it makes no orbit.
    Sky(const orbit::Elements& elements, SkyStation station);

    const orbit::Elements& elements() const { return satellite_.elements(); }
    const SkyStation& station() const { return station_; }

    SkyPasses passes(RxTime from, RxTime to) const;
    // Throws std::runtime_error when the orbit cannot be followed to t.
    SkyPoint at(RxTime t) const;

  private:
    SkyStation station_;
    orbit::Station place_;
    orbit::Sgp4 satellite_;
};

}  // namespace talvori
