#pragma once
// The history page's passes beside their predictions: the station and elements of the settings,
// every set kept in the station's archive beside the one in use, each pass judged by the set in
// force then (pass_judge). Runs where the page's passes are loaded, off the window thread.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "elements_store.hpp"
#include "pass_judge.hpp"
#include "sky_watch.hpp"

namespace talvori {

// What the passes are judged by.
struct PassSky {
    ElementsPlace elements;
    SkyStation station;
    double beacon_period_s = 0;  // the setting beacon_period_s; 0: measured from the passes

    bool operator==(const PassSky&) const = default;
};

// The sky of settings; the data directory holds the elements cache.
PassSky pass_sky_of(const Settings& settings,
                    const std::filesystem::path& data_dir = get_data_dir());

struct JudgedHistory {
    std::vector<JudgedPass> judged;  // one a heard pass, in their order; empty on trouble
    SkyTrouble trouble = SkyTrouble::none;
    std::string error;  // bad_elements: why, naming the file and the field
};

// The heard passes judged. archive: the station's archive file, whose kept sets join the set in
// use (none when it does not exist or holds none); now judges the set in use's age.
JudgedHistory judge_history(const std::vector<Pass>& heard, const PassSky& sky,
                            const std::filesystem::path& archive, RxTime now);

// The beacon period the passes show: the shortest mean gap of a pass (a pass heard without a miss
// shows the period; a miss only lengthens its mean); none when no pass has two beacons.
std::optional<double> measured_beacon_period(const std::vector<Pass>& heard);

}  // namespace talvori
