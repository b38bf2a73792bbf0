/*
 * Serves the orbit commands: --update-tle downloads element sets into the cache, --predict lists
 * passes over a span of hours, and --track prints look angles and Doppler at fixed steps. run_sky
 * reads the settings, dispatches on the options and checks the times before the elements are
 * loaded. sky_elements and sky_station_for are shared with the judged pass list; both lay the
 * command-line options over the settings. Output is a text table or one JSON object per line.
 */
#include "sky_cli.hpp"

#include <fmt/format.h>

#include <CLI/CLI.hpp>
#include <chrono>
#include <cmath>
#include <iostream>

#include "console.hpp"
#include "elements.hpp"
#include "elements_download.hpp"
#include "time_text.hpp"

namespace talvori {
namespace {

using std::chrono::milliseconds;

std::string text_time(RxTime t) {
    // The first 19 characters keep date and time to the second and drop whatever format_time_utc
    // writes after them.
    return format_time_utc(t).substr(0, 19);  // "2026-09-06 14:03:22"
}

std::string duration_text(milliseconds d) {
    // Rounds to the nearest second before splitting: e.g. 3725600 ms gives s = 3726, printed as
    // 01:02:06.
    const long long s = (d.count() + 500) / 1000;
    return fmt::format("{:02}:{:02}:{:02}", s / 3600, s / 60 % 60, s % 60);
}

void print_passes(const Sky& sky, const SkyPasses& found, bool json) {
    // The header lines are text only; in JSON mode standard output holds nothing but one object
    // per pass.
    if (!json) {
        const orbit::Geodetic& w = sky.station().where;
        const std::string& name = sky.elements().name;
        print(fmt::format(
            "[*] Passes of {}{} over {:.5f}, {:.5f}, {:.0f} m, above {:.1f}°; "
            "elements of {}",
            sky.elements().catalog_number, name.empty() ? "" : " (" + name + ")", w.latitude_deg,
            w.longitude_deg, w.height_m, sky.station().min_elevation_deg,
            format_time_iso_utc(std::chrono::floor<milliseconds>(sky.elements().epoch))));
        print(
            "AOS (UTC)            TCA (UTC)            LOS (UTC)            Max el.  AOS az.  "
            "LOS az.  Duration");
    }
    for (const orbit::Pass& p : found.passes) {
        if (json) {
            print(fmt::format(
                R"({{"aos_utc":"{}","tca_utc":"{}","los_utc":"{}","max_elevation_deg":{:.3f},)"
                R"("aos_azimuth_deg":{:.3f},"los_azimuth_deg":{:.3f},"duration_s":{:.3f}}})",
                format_time_iso_utc(p.aos), format_time_iso_utc(p.tca), format_time_iso_utc(p.los),
                p.max_elevation_deg, p.aos_azimuth_deg, p.los_azimuth_deg,
                std::chrono::duration<double>(p.duration()).count()));
        } else {
            // A pass cut by the range gets a note: rise_seen false means it was already up at the
            // start, set_seen false that it had not set by the end.
            print(fmt::format("{}  {}  {}  {:6.1f}°  {:6.1f}°  {:6.1f}°  {}{}{}", text_time(p.aos),
                              text_time(p.tca), text_time(p.los), p.max_elevation_deg,
                              p.aos_azimuth_deg, p.los_azimuth_deg, duration_text(p.duration()),
                              p.rise_seen ? "" : "  (up at the start)",
                              p.set_seen ? "" : "  (still up at the end)"));
        }
    }
    // An empty JSON result prints nothing, so a consumer sees zero lines rather than a status
    // message.
    if (!json && found.passes.empty()) print("[*] No pass in the range.");
}

void print_point(const SkyPoint& p, bool json) {
    if (json) {
        print(fmt::format(
            R"({{"time_utc":"{}","azimuth_deg":{:.3f},"elevation_deg":{:.3f},"range_km":{:.3f},)"
            R"("range_rate_km_s":{:.6f},"doppler_hz":{:.1f}}})",
            format_time_iso_utc(p.time), p.look.azimuth_deg, p.look.elevation_deg, p.look.range_km,
            p.look.range_rate_km_s, p.doppler_hz));
    } else {
        print(
            fmt::format("{}  az {:6.1f}°  el {:6.1f}°  range {:8.1f} km  rate {:+7.3f} km/s  "
                        "Doppler {:+8.0f} Hz",
                        format_time_iso_utc(p.time), p.look.azimuth_deg, p.look.elevation_deg,
                        p.look.range_km, p.look.range_rate_km_s, p.doppler_hz));
    }
}

RxTime now() {
    // The system clock is floored to whole milliseconds.
    return std::chrono::floor<milliseconds>(std::chrono::system_clock::now());
}

void tell_stale(const LoadedElements& loaded, const ElementsPlace& place,
                const Settings& settings) {
    // The stale warning always goes to standard error, in text and JSON mode alike, in the
    // settings' language.
    std::cerr << stale_elements_line(loaded, place.max_age_days, config_text(settings.language))
              << '\n'
              << std::flush;
}

// --update-tle: the elements of tle_url into the cache; what came is printed (object, epoch,
// age), a failure is one line and status 1, with the cache as it was.
int update_tle(const Settings& settings, const SkyOptions& o, const SkyRequest& r) {
    // The NORAD ID comes from --norad-id or the setting; elements_url yields nothing when neither
    // gives one, which is a usage error with status 2.
    const ElementsPlace place = elements_place_of(settings, o.tle, r.norad_id);
    const auto url = elements_url(config_text(settings.tle_url), place.norad_id);
    if (!url) {
        std::cerr << "error: --update-tle needs the satellite's NORAD ID: --norad-id or the "
                     "setting norad_id\n";
        return 2;
    }
    // On failure saved is empty and error holds the reason.
    const ElementsDownload got = download_elements(*url, place, elements_timeouts(settings), now());
    if (!got.saved) {
        print_status(r.json, "[-] --update-tle failed: " + got.error);
        return 1;
    }
    const orbit::Elements& e = got.saved->elements;
    print_status(r.json,
                 fmt::format("[+] Elements of {}{} from {}: epoch {}, {:.1f} days old; "
                             "saved to {}",
                             e.catalog_number, e.name.empty() ? "" : " (" + e.name + ")", *url,
                             epoch_text(e.epoch), got.saved->age_days, got.saved->path));
    // A download can succeed and still be stale: the set is saved, the status stays 0, and only a
    // warning goes to standard error.
    if (got.saved->stale) tell_stale(*got.saved, place, settings);
    return 0;
}

std::optional<RxTime> time_option(const std::string& text, const char* option) {
    // On a parse failure it names the option, shows the expected form and yields nothing, which
    // callers turn into status 2.
    if (const auto t = parse_time_iso_utc(text)) return t;
    std::cerr << "error: " << option
              << " is not an ISO 8601 UTC time (2026-09-06T14:03:22Z): " << text << '\n';
    return std::nullopt;
}

}  // namespace

void add_sky_options(CLI::App& app, SkyOptions& o) {
    // Each check below rejects out-of-range input at parse time, so run_sky takes the values as
    // given; the flags refuse an explicit value.
    app.add_flag("--update-tle", o.update_tle,
                 "Baixa os elementos orbitais de tle_url (NORAD ID de --norad-id ou norad_id) "
                 "para o cache")
        ->disable_flag_override();
    app.add_flag("--predict", o.predict,
                 "Imprime as passagens previstas (--from, --hours, --min-elevation)")
        ->disable_flag_override();
    app.add_flag("--track", o.track,
                 "Imprime azimute, elevação, distância e Doppler de --from a --to a cada --step")
        ->disable_flag_override();
    app.add_option("--tle", o.tle,
                   "Elementos orbitais: TLE ou OMM (JSON, XML, KVN) (padrão: a configuração "
                   "tle_path, senão o cache de --update-tle)")
        ->type_name("FILE");
    // --hours accepts 0 up to the hours of 366 days.
    app.add_option("--hours", o.hours, "Com --predict: horas a prever a partir de --from (24)")
        ->type_name("N")
        ->check(CLI::Range(0.0, 24.0 * 366));
    app.add_option("--min-elevation", o.min_elevation,
                   "Elevação mínima de uma passagem, graus (padrão: min_elevation_deg)")
        ->type_name("DEG")
        ->check(CLI::Range(-90.0, 90.0));
    app.add_option("--alt", o.alt, "Altitude da estação, metros (padrão: station_altitude_m)")
        ->type_name("M")
        ->check(CLI::Range(-1000.0, 100000.0));
    // A step of 0 would never advance t in the --track loop; the lower bound keeps it positive.
    app.add_option("--step", o.step_s, "Com --track: passo em segundos (10)")
        ->type_name("S")
        ->check(CLI::Range(0.001, 86400.0));
}

SkyElements sky_elements(const Settings& settings, const SkyOptions& o, const SkyRequest& r) {
    const ElementsPlace place = elements_place_of(settings, o.tle, r.norad_id);
    SkyElements out;
    try {
        // An empty result with failed still false means no elements were found to load; an
        // exception is a failure, reported with the file's path, and with the failing field for an
        // ElementsError.
        out.loaded = load_elements(place, now());
    } catch (const orbit::ElementsError& e) {
        print_status(r.json, fmt::format("[-] Elements of {}: {}: {}", elements_file(place).path,
                                         e.field(), e.what()));
        out.failed = true;
    } catch (const std::exception& e) {
        print_status(r.json,
                     fmt::format("[-] Elements of {}: {}", elements_file(place).path, e.what()));
        out.failed = true;
    }
    // A stale set is still returned and used; only a warning is printed.
    if (out.loaded && out.loaded->stale) tell_stale(*out.loaded, place, settings);
    return out;
}

SkyStation sky_station_for(const Settings& settings, const SkyOptions& o, const SkyRequest& r) {
    // Settings first, then each given option replaces one field: --lat and --lon come from the
    // shared request, altitude and minimum elevation from the sky options.
    SkyStation station = sky_station_of(settings);
    if (r.lat) station.where.latitude_deg = *r.lat;
    if (r.lon) station.where.longitude_deg = *r.lon;
    if (o.alt) station.where.height_m = *o.alt;
    if (o.min_elevation) station.min_elevation_deg = *o.min_elevation;
    return station;
}

int run_sky(const SkyOptions& o, const SkyRequest& r) {
    const Settings settings = load_app_config();
    // --update-tle takes precedence over --predict and --track and needs no elements loaded first.
    if (o.update_tle) return update_tle(settings, o, r);
    // The --track bounds are checked before the elements are loaded, so a missing one fails with
    // status 2 at once.
    if (o.track && (r.from.empty() || r.to.empty())) {
        std::cerr << "error: --track needs --from TIME and --to TIME\n";
        return 2;
    }
    // An empty --from means now; a malformed one ends with status 2 before the elements are
    // loaded.
    const auto from = r.from.empty() ? std::optional(now()) : time_option(r.from, "--from");
    if (!from) return 2;
    const SkyElements elements = sky_elements(settings, o, r);
    if (elements.failed) return 1;
    if (!elements.loaded) {
        std::cerr << "error: --predict and --track need --tle FILE, the setting tle_path or the "
                     "elements of --update-tle\n";
        return 2;
    }
    const LoadedElements& loaded = *elements.loaded;
    try {
        const Sky sky(loaded.elements, sky_station_for(settings, o, r));
        if (o.predict) {
            // Hours become milliseconds through a double duration, so fractional hours work:
            // --hours 1.5 gives 5400000 ms.
            const auto span = std::chrono::duration_cast<milliseconds>(
                std::chrono::duration<double, std::ratio<3600>>(o.hours));
            const SkyPasses found = sky.passes(*from, *from + span);
            print_passes(sky, found, r.json);
            // Passes found before the orbit failed are still printed; the error then makes the
            // status 1.
            if (!found.error.empty()) {
                print_status(r.json, "[-] The orbit ends: " + found.error);
                return 1;
            }
            return 0;
        }
        // Only the --track mode reaches this point; --to was checked as present above but is
        // parsed only now.
        const auto to = time_option(r.to, "--to");
        if (!to) return 2;
        const auto step =
            std::chrono::duration_cast<milliseconds>(std::chrono::duration<double>(o.step_s));
        // Both ends are inclusive: from 14:00:00 to 14:00:30 with --step 10 prints four points, at
        // 0, 10, 20 and 30 s; a --to before --from prints none.
        for (RxTime t = *from; t <= *to; t += step) print_point(sky.at(t), r.json);
        return 0;
    } catch (const std::exception& e) {
        // An exception from building the Sky or computing a point is reported with the elements
        // file's path and falls through to status 1.
        print_status(r.json, fmt::format("[-] Elements of {}: {}", loaded.path, e.what()));
    }
    return 1;
}

}  // namespace talvori
