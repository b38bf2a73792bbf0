/*
 * Builds the sky card's texts from translated templates: the header line for the moment given, the
 * subtitle with the downlink, countdowns, and a row of cells for a pass table. Templates come from
 * the catalogue by language and key, and filled swaps each named {mark} for its value.
 */
#include "sky_texts.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "catalogue.hpp"
#include "time_text.hpp"

namespace talvori {
namespace {

using std::chrono::milliseconds;

// Replaces only the first occurrence of each {name}; a mark missing from the template is skipped,
// so a translation may leave a value out.
std::string filled(std::string_view lang, std::string_view key,
                   std::initializer_list<std::pair<std::string_view, std::string>> values) {
    std::string text(t(lang, key));
    for (const auto& [name, value] : values) {
        const std::string mark = fmt::format("{{{}}}", name);
        if (const auto at = text.find(mark); at != std::string::npos)
            text.replace(at, mark.size(), value);
    }
    return text;
}

// "14:03:12" or, with the date, "2026-12-17 14:03:12" (UTC).
std::string clock_text(RxTime t, bool with_date) {
    const std::string iso = format_time_iso_utc(t);  // 2026-12-17T14:03:12.345Z
    // Cuts the ISO text at fixed offsets: characters 0 to 9 are the date and 11 to 18 the time to
    // the second.
    return with_date ? iso.substr(0, 10) + ' ' + iso.substr(11, 8) : iso.substr(11, 8);
}

// Whole degrees; 360 after rounding is north again.
std::string degrees(double value) {
    const long rounded = std::lround(value);
    // 359.6 rounds to 360 and shows as 0°.
    return fmt::format("{}°", rounded == 360 ? 0 : rounded);
}

}  // namespace

std::string downlink_subtitle(double downlink_hz) {
    return fmt::format("QT7KNX  •  {:.3f} MHz  •  9600 bps FSK", downlink_hz / 1e6);
}

std::string wait_text(milliseconds span) {
    const long long s =
        std::max<long long>(0, std::chrono::floor<std::chrono::seconds>(span).count());
    return fmt::format("{:02}:{:02}:{:02}", s / 3600, s / 60 % 60, s % 60);
}

std::string sky_header_text(const SkyNow& sky, RxTime now, std::string_view lang) {
    switch (sky.trouble) {
        case SkyTrouble::no_station:
            return std::string(t(lang, "sky_no_station"));
        case SkyTrouble::no_elements:
            return std::string(t(lang, "sky_no_elements"));
        case SkyTrouble::bad_elements:
            return std::string(t(lang, "sky_bad_elements"));
        case SkyTrouble::none:
            break;
    }
    // Stale elements still predict, roughly: the line says how old they are.
    const std::string stale =
        sky.stale ? filled(lang, "sky_stale", {{"days", fmt::format("{:.1f}", sky.age_days)}})
                  : std::string();
    // With no pass found, the no-pass text is returned, followed by the stale note when the
    // elements are old.
    if (!sky.pass) return std::string(t(lang, "sky_no_pass")) + stale;
    const orbit::Pass& pass = *sky.pass;
    // With a point, the in-pass line gives elevation, azimuth, Doppler shift and the time to the
    // pass's end.
    if (sky.point) {
        const orbit::LookAngles& look = sky.point->look;
        return filled(lang, "sky_in_pass",
                      {{"el", degrees(look.elevation_deg)},
                       {"az", degrees(look.azimuth_deg)},
                       {"doppler", fmt::format("{:+.2f} kHz", sky.point->doppler_hz / 1e3)},
                       {"left", wait_text(pass.los - now)}}) +
               stale;
    }
    // Otherwise the next pass's start time, cut to hours and minutes, the wait until then and its
    // highest elevation.
    return filled(lang, "sky_next_pass",
                  {{"time", clock_text(pass.aos, false).substr(0, 5)},
                   {"wait", wait_text(pass.aos - now)},
                   {"max", degrees(pass.max_elevation_deg)}}) +
           stale;
}

std::array<std::string, PASS_CELLS> pass_cells(const orbit::Pass& pass) {
    // The duration is rounded to whole seconds and shown as minutes and seconds: 612 s gives
    // 10:12.
    const long long s = std::chrono::round<std::chrono::seconds>(pass.duration()).count();
    // Only the start cell carries the date; the culmination and end cells give the time alone.
    return {clock_text(pass.aos, true),
            clock_text(pass.tca, false),
            clock_text(pass.los, false),
            degrees(pass.max_elevation_deg),
            degrees(pass.aos_azimuth_deg),
            degrees(pass.los_azimuth_deg),
            fmt::format("{}:{:02}", s / 60, s % 60)};
}

}  // namespace talvori
