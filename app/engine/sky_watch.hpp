#pragma once
// What the window keeps of the sky: the Sky of the settings' elements (tle_path, else the cache
// that --update-tle and the paste box write) and station, the
// passes of the coming seven days worked out once (a few milliseconds) and again only when the
// settings are applied or a day of the list has gone by, and where the satellite stands at an
// instant, read from that list. The window asks it once a second.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app_dirs.hpp"
#include "settings.hpp"
#include "sky.hpp"

namespace talvori {

// Why there is no sky to show.
enum class SkyTrouble {
    none,
    no_station,    // station_lat and station_lon both still 0, as the settings come
    no_elements,   // no elements file in tle_path and no cache
    bad_elements,  // the file cannot be read, holds no usable set, or its orbit fails
};

// The sky at one instant.
struct SkyNow {
    SkyTrouble trouble = SkyTrouble::no_elements;
    std::optional<orbit::Pass> pass;  // the pass under way, else the next one; none in the span
    std::optional<SkyPoint> point;    // during a pass: where the satellite stands
    // The elements are older than tle_max_age_days (age_days from their epoch to now).
    bool stale = false;
    double age_days = 0;
    bool in_pass() const { return point.has_value(); }
};

// How far ahead the passes are searched.
inline constexpr std::chrono::hours SKY_SPAN{24 * 7};

class SkyWatch {
  public:
    // data_dir: where the elements cache lies.
    explicit SkyWatch(std::filesystem::path data_dir = get_data_dir())
        : data_dir_(std::move(data_dir)) {}

    // Takes the station and the elements of settings (reading the elements file again) and
    // works out the passes from now.
    void follow(const Settings& settings, RxTime now);
    // The sky at now; works the passes out again when now is a day past the list's start.
    SkyNow at(RxTime now);

    SkyTrouble trouble() const { return trouble_; }
    // Why the elements are bad, naming the file and the field; empty otherwise.
    const std::string& error() const { return error_; }
    // The Sky itself while there is no trouble.
    const Sky* sky() const { return sky_ ? &*sky_ : nullptr; }
    // Passes from shortly before the list was worked out to seven days after, oldest first; a
    // pass that had begun then is whole.
    const std::vector<orbit::Pass>& passes() const { return passes_; }
    // Grows each time the pass list is worked out again.
    std::uint64_t generation() const { return generation_; }

  private:
    void load(RxTime now);
    void search(RxTime now);

    std::filesystem::path data_dir_;
    Settings settings_;
    bool stale_ = false;
    double age_days_ = 0;
    SkyTrouble trouble_ = SkyTrouble::no_elements;
    std::string error_;
    std::optional<Sky> sky_;
    std::vector<orbit::Pass> passes_;
    RxTime searched_at_{};
    std::uint64_t generation_ = 0;
};

}  // namespace talvori
