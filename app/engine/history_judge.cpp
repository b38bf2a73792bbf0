#include "history_judge.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <exception>

#include "archived_elements.hpp"

namespace talvori {
namespace {

// The set in use among those kept in the archive, oldest epoch first, once an epoch.
std::vector<orbit::Elements> sets_with(const orbit::Elements& in_use,
                                       const std::filesystem::path& archive) {
    std::vector<orbit::Elements> sets;
    std::error_code ec;
    if (std::filesystem::exists(archive, ec)) {
        try {
            sets = kept_elements(archive, in_use.catalog_number);
        } catch (const std::exception&) {
            // An archive without the table (older, or another program's): the set in use alone.
        }
    }
    if (std::none_of(sets.begin(), sets.end(),
                     [&](const orbit::Elements& e) { return e.epoch == in_use.epoch; })) {
        sets.push_back(in_use);
        std::sort(sets.begin(), sets.end(),
                  [](const auto& a, const auto& b) { return a.epoch < b.epoch; });
    }
    return sets;
}

}  // namespace

PassSky pass_sky_of(const Settings& settings, const std::filesystem::path& data_dir) {
    return {.elements = elements_place_of(settings, {}, std::nullopt, data_dir),
            .station = sky_station_of(settings),
            .beacon_period_s = config_number(settings.beacon_period_s).value_or(0)};
}

JudgedHistory judge_history(const std::vector<Pass>& heard, const PassSky& sky,
                            const std::filesystem::path& archive, RxTime now) {
    JudgedHistory out;
    if (sky.station.where.latitude_deg == 0.0 && sky.station.where.longitude_deg == 0.0) {
        out.trouble = SkyTrouble::no_station;
        return out;
    }
    try {
        const std::optional<LoadedElements> loaded = load_elements(sky.elements, now);
        if (!loaded) {
            out.trouble = SkyTrouble::no_elements;
            return out;
        }
        PassJudging judging{.sets = sets_with(loaded->elements, archive),
                            .station = sky.station,
                            .beacon_period_s = sky.beacon_period_s,
                            .max_age_days = sky.elements.max_age_days};
        if (judging.beacon_period_s <= 0)
            judging.beacon_period_s = measured_beacon_period(heard).value_or(0);
        out.judged = judge_passes(heard, judging);
    } catch (const std::exception& e) {  // unreadable, a field named, no orbit
        out.trouble = SkyTrouble::bad_elements;
        out.error = fmt::format("{}: {}", elements_file(sky.elements).path, e.what());
    }
    return out;
}

std::optional<double> measured_beacon_period(const std::vector<Pass>& heard) {
    std::optional<double> shortest;
    for (const Pass& p : heard) {
        if (p.beacons < 2 || p.duration_ms() <= 0) continue;
        const double mean_s =
            static_cast<double>(p.duration_ms()) / 1000.0 / static_cast<double>(p.beacons - 1);
        if (!shortest || mean_s < *shortest) shortest = mean_s;
    }
    return shortest;
}

}  // namespace talvori
