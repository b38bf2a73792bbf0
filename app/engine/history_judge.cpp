/*
 * Builds the sky that passes are judged by from the settings, then judges heard passes against it.
 * judge_history checks the station, loads the elements in use, joins the archive's kept sets to
 * them and hands everything to judge_passes. A missing station, missing elements or a thrown error
 * comes back as a SkyTrouble with no judged passes. When no beacon period is set,
 * measured_beacon_period estimates one from the passes themselves.
 */
#include "history_judge.hpp"

#include <fmt/format.h>

#include <exception>

#include "archived_elements.hpp"

namespace talvori {

PassSky pass_sky_of(const Settings& settings, const std::filesystem::path& data_dir) {
    return {.elements = elements_place_of(settings, {}, std::nullopt, data_dir),
            .station = sky_station_of(settings),
            .beacon_period_s = config_number(settings.beacon_period_s).value_or(0)};
}

JudgedHistory judge_history(const std::vector<Pass>& heard, const PassSky& sky,
                            const std::filesystem::path& archive, RxTime now) {
    JudgedHistory out;
    // A station at exactly 0° latitude and 0° longitude counts as unset, so nothing is loaded.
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
        PassJudging judging{.sets = kept_elements_with(archive, loaded->elements),
                            .station = sky.station,
                            .beacon_period_s = sky.beacon_period_s,
                            .max_age_days = sky.elements.max_age_days};
        // A period of 0 or less falls back to the passes' own; with none measurable it stays 0, so
        // judge_passes leaves expected_beacons unset.
        if (judging.beacon_period_s <= 0)
            judging.beacon_period_s = measured_beacon_period(heard).value_or(0);
        out.judged = judge_passes(heard, judging);
    } catch (const std::exception& e) {  // unreadable, a field named, no orbit
        out.trouble = SkyTrouble::bad_elements;
        // The message names the elements file, followed by the exception text.
        out.error = fmt::format("{}: {}", elements_file(sky.elements).path, e.what());
    }
    return out;
}

std::optional<double> measured_beacon_period(const std::vector<Pass>& heard) {
    std::optional<double> shortest;
    for (const Pass& p : heard) {
        // A pass with fewer than two beacons, or with no length, has no gap to measure.
        if (p.beacons < 2 || p.duration_ms() <= 0) continue;
        // Mean gap across the pass: a pass 40 000 ms long with 5 beacons gives 40 / 4 = 10 s.
        const double mean_s =
            static_cast<double>(p.duration_ms()) / 1000.0 / static_cast<double>(p.beacons - 1);
        if (!shortest || mean_s < *shortest) shortest = mean_s;
    }
    return shortest;
}

}  // namespace talvori
