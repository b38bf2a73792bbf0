/*
 * Builds the pass list that sets each heard pass from an archive beside the pass its orbital
 * elements predicted. run_pass_list checks the range and loads elements; with none known it hands
 * over to run_passes. Otherwise it gathers the heard passes, picks the archive whose kept element
 * sets judge them, and has judge_passes pair each with its prediction. print_judged then writes a
 * header and a text table, or one JSON object per pass.
 */
#include "judged_passes.hpp"

#include <fmt/format.h>

#include "archived_elements.hpp"
#include "console.hpp"
#include "pass_judge.hpp"
#include "time_text.hpp"

namespace talvori {
namespace {

using std::chrono::milliseconds;

// Archive times come as integer milliseconds; wrapping them as RxTime lets them share the ISO
// formatter with predicted times.
std::string time_text(std::int64_t ms) {
    return format_time_iso_utc(RxTime(milliseconds(ms)));
}

std::string time_text(RxTime t) {
    return format_time_iso_utc(t);
}

double seconds(std::int64_t ms) {
    return static_cast<double>(ms) / 1000.0;
}

std::string json_line(const JudgedPass& j) {
    // Without a predicted pass every prediction field is a JSON null, so each line has the same
    // keys in either case.
    std::string predicted = R"("predicted_aos_utc":null,"predicted_tca_utc":null,)"
                            R"("predicted_los_utc":null,"max_elevation_deg":null,)"
                            R"("expected_beacons":null,"aos_offset_s":null,"los_offset_s":null)";
    if (j.predicted) {
        const orbit::Pass& p = *j.predicted;
        // An expected_beacons of 0 is written as null rather than 0; the offsets go from
        // milliseconds to seconds with three decimals, e.g. 1500 ms becomes 1.500.
        predicted = fmt::format(
            R"("predicted_aos_utc":"{}","predicted_tca_utc":"{}","predicted_los_utc":"{}",)"
            R"("max_elevation_deg":{:.3f},"expected_beacons":{},"aos_offset_s":{:.3f},)"
            R"("los_offset_s":{:.3f})",
            time_text(p.aos), time_text(p.tca), time_text(p.los), p.max_elevation_deg,
            j.expected_beacons == 0 ? "null" : std::to_string(j.expected_beacons),
            seconds(j.aos_offset_ms), seconds(j.los_offset_ms));
    }
    // Doubled braces are literal braces in fmt; orbit_error is appended last with its own leading
    // comma, and only when an error text exists.
    return fmt::format(
        R"({{"start_utc":"{}","end_utc":"{}","beacons":{},"receptions":{},{},)"
        R"("first_elevation_deg":{:.3f},"last_elevation_deg":{:.3f},"elements_epoch_utc":"{}",)"
        R"("elements_stale":{}{}}})",
        time_text(j.heard.start_ms), time_text(j.heard.end_ms), j.heard.beacons, j.heard.receptions,
        predicted, j.first_elevation_deg, j.last_elevation_deg, epoch_text(j.elements_epoch),
        j.stale, j.error.empty() ? "" : fmt::format(R"(,"orbit_error":"{}")", j.error));
}

std::string text_line(const JudgedPass& j) {
    const std::string heard =
        fmt::format("{}/{}", j.heard.beacons,
                    j.expected_beacons == 0 ? "-" : std::to_string(j.expected_beacons));
    // Offsets only mean something against a prediction, so without one both offset columns show a
    // dash.
    const auto offset = [&](std::int64_t ms) {
        return j.predicted ? fmt::format("{:+.1f} s", seconds(ms)) : std::string("-");
    };
    // Notes accumulate in order: stale, missing prediction, then the error text in parentheses.
    std::string note = j.stale ? " stale" : "";
    if (!j.predicted) note += " (no predicted pass)";
    if (!j.error.empty()) note += " (" + j.error + ")";
    // Each elevation field plus its ° sign fills its header's width: 8+1 under "first el." and 7+1
    // under "last el.".
    return fmt::format("{:<24}  {:<24}  {:>14}  {:>8.1f}°  {:>7.1f}°  {:>10}  {:>10}  {}{}",
                       time_text(j.heard.start_ms), time_text(j.heard.end_ms), heard,
                       j.first_elevation_deg, j.last_elevation_deg, offset(j.aos_offset_ms),
                       offset(j.los_offset_ms), epoch_text(j.elements_epoch), note);
}

void print_judged(const std::vector<JudgedPass>& judged, const LoadedElements& loaded,
                  const SkyStation& station, double period_s, bool measured, bool json) {
    if (json) {
        for (const JudgedPass& j : judged) print(json_line(j));
        return;
    }
    const orbit::Geodetic& w = station.where;
    const std::string& name = loaded.elements.name;
    // A period of 0 or less prints as unknown; otherwise the line says whether it was measured
    // from the heard beacons or taken from the beacon_period_s setting.
    print(fmt::format(
        "[*] Heard passes of {}{} beside their predictions over {:.5f}, {:.5f}, {:.0f} m, above "
        "{:.1f}°; beacon period {}",
        loaded.elements.catalog_number, name.empty() ? "" : " (" + name + ")", w.latitude_deg,
        w.longitude_deg, w.height_m, station.min_elevation_deg,
        period_s <= 0
            ? std::string("unknown")
            : fmt::format("{:.1f} s ({})", period_s, measured ? "measured" : "beacon_period_s")));
    print(fmt::format("{:<24}  {:<24}  {:>14}  {:>9}  {:>8}  {:>10}  {:>10}  {}", "start (UTC)",
                      "end (UTC)", "heard/expected", "first el.", "last el.", "AOS offset",
                      "LOS offset", "elements epoch (UTC)"));
    for (const JudgedPass& j : judged) print(text_line(j));
    print(fmt::format("{} passes", judged.size()));
}

}  // namespace

// Checks run in order: a rejected range gives status 2 before any settings or elements are read,
// failed elements give 1, and no elements at all fall back to run_passes.
int run_pass_list(const BeaconSource& source, const SkyOptions& o, const SkyRequest& r) {
    const auto range = range_of(r.from, r.to);
    if (!range) return 2;
    const Settings settings = load_app_config();
    const SkyElements elements = sky_elements(settings, o, r);
    if (elements.failed) return 1;
    if (!elements.loaded) return run_passes(source, r.from, r.to);
    const LoadedElements& loaded = *elements.loaded;
    try {
        const HeardPasses heard = heard_passes(source, *range);
        // The network archive keeps no element sets: those the station kept in its own archive
        // (--archive, else the settings') judge its passes beside the set in use.
        const bool network = !source.network_url.empty();
        // A network source without --archive takes its kept sets from the settings' archive file;
        // otherwise source.archive_path is used, also for a network source given --archive.
        const std::filesystem::path kept = network && source.archive_path.empty()
                                               ? archive_file(settings)
                                               : std::filesystem::path(source.archive_path);
        // Only a local archive has the loaded set stored; the network case leaves the archive
        // untouched.
        if (!network) keep_elements(source.archive_path, loaded);
        PassJudging judging{.sets = kept_elements_with(kept, loaded.elements),
                            .station = sky_station_for(settings, o, r),
                            .beacon_period_s = config_number(settings.beacon_period_s).value_or(0),
                            .max_age_days = elements_place_of(settings).max_age_days};
        // A configured period of 0 or less means measure it: the heard passes' own period is used
        // instead, or 0 when none could be measured, which prints as unknown.
        const bool measured = judging.beacon_period_s <= 0;
        if (measured) judging.beacon_period_s = heard.beacon_period_s.value_or(0);
        print_judged(judge_passes(heard.passes, judging), loaded, judging.station,
                     judging.beacon_period_s, measured, r.json);
    } catch (const std::exception& e) {
        // Any exception from reading the archive or judging the passes ends with its message and
        // status 1.
        print_status(r.json, std::string("[-] ") + e.what());
        return 1;
    }
    return 0;
}

}  // namespace talvori
