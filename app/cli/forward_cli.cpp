/*
 * Registers the forwarding options on the command-line parser, reports the SatNOGS DB outbox of an
 * archive, and turns the options into a SidsPlan. add_forward_options binds each option to a
 * ForwardOptions field, so parsing fills that struct directly. sids_plan_of starts from the
 * settings' SIDS configuration and lays each option the user gave over it. run_outbox reads an
 * existing archive's outbox for the SIDS destination and prints its counts and every failed entry.
 */
#include "forward_cli.hpp"

#include <fmt/format.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <iostream>

#include "catalogue.hpp"
#include "console.hpp"
#include "forward_settings.hpp"
#include "outbox.hpp"
#include "settings.hpp"
#include "sids_request.hpp"
#include "sids_sender.hpp"

namespace talvori {
namespace {

// A number that is a number: "nan" and "inf" are refused, as a range alone lets them through.
const CLI::Validator FINITE(
    [](const std::string& text) {
        double value = 0;
        // A text that does not parse as a double fails the cast, and isfinite then refuses the
        // infinite and NaN values that do parse; returning an empty string is CLI11's sign that
        // the value passes, any other string is the error it prints.
        return CLI::detail::lexical_cast(text, value) && std::isfinite(value)
                   ? std::string()
                   : "not a finite number: " + text;
    },
    "FINITE");

}  // namespace

void add_forward_options(CLI::App& app, ForwardOptions& o) {
    // disable_flag_override makes CLI11 refuse a value given to the flag, such as --forward=false,
    // so only the flag's presence sets the field.
    app.add_flag("--forward", o.forward, "Encaminha os frames ao SatNOGS DB (requer --archive)")
        ->disable_flag_override();
    app.add_flag("--forward-dry-run", o.dry_run,
                 "Imprime cada requisição ao SatNOGS DB em vez de enviá-la")
        ->disable_flag_override();
    // Zero passes both checks; the value is capped at MAX_FORWARD_TIMEOUT_S only when
    // ForwardOptions::timeout() converts it, not at parse time.
    app.add_option("--forward-timeout", o.timeout_s,
                   "Com --kss: espera máxima até a fila de saída esvaziar (padrão 60)")
        ->type_name("SECONDS")
        ->check(CLI::NonNegativeNumber & FINITE);
    app.add_option("--sids-url", o.sids_url, "Endpoint de telemetria do SatNOGS DB")
        ->type_name("URL");
    app.add_option("--sids-timeout", o.sids_timeout,
                   "Tempo máximo de uma requisição ao SatNOGS DB, em segundos (padrão: a "
                   "configuração sids_timeout, 60)")
        ->type_name("SECONDS")
        ->check(CLI::PositiveNumber & FINITE);
    // The range admits 0, which the forwarding itself refuses; an option left out keeps norad_id
    // empty so the setting stays in force.
    app.add_option("--norad-id", o.norad_id, "NORAD ID do satélite")
        ->type_name("N")
        ->check(CLI::Range(0LL, MAX_NORAD_ID));
    app.add_option("--callsign", o.callsign, "Indicativo da estação")->type_name("CALL");
    // Each range is combined with FINITE so that both checks must pass; an absent --lat or --lon
    // leaves its optional empty.
    app.add_option("--lat", o.lat, "Latitude da estação, graus decimais (sul negativo)")
        ->type_name("DEG")
        ->check(CLI::Range(-90.0, 90.0) & FINITE);
    app.add_option("--lon", o.lon, "Longitude da estação, graus decimais (oeste negativo)")
        ->type_name("DEG")
        ->check(CLI::Range(-180.0, 180.0) & FINITE);
    app.add_flag("--outbox", o.outbox, "Imprime a fila de saída do SatNOGS DB de --archive")
        ->disable_flag_override();
}

int run_outbox(const std::filesystem::path& archive) {
    const std::string lang = config_text(load_app_config().language);
    // Inside the try, a missing archive throws an ArchiveError carrying the system's ENOENT text,
    // so it is reported and ends with status 1 like an unreadable one.
    try {
        // A reading command never creates an archive.
        if (!std::filesystem::exists(archive))
            throw ArchiveError("cannot open " + archive.string() + ": " + std::strerror(ENOENT));
        Outbox outbox(archive, std::string(SIDS_DESTINATION));
        print(sids_counts_line(lang, outbox.counts()));
        // Each failed entry prints indented under the counts line: its received time, source,
        // attempt count and last error.
        for (const OutboxEntry& e : outbox.failed_entries()) {
            print(fmt::format("    {} {} {}: {}", sids_timestamp(e.received_ms), e.source,
                              e.attempts, e.last_error));
        }
        return 0;
    } catch (const ArchiveError& e) {
        print(std::string("[-] ") + e.what());
        return 1;
    }
}

// The base comes from the settings: sids_all_frames chooses whether all frames are queued, and
// recordings comes from the caller. Each option the user gave then overrides just its own field;
// e.g. --lat -23.5 without --lon replaces only the latitude and keeps the configured longitude.
SidsPlan sids_plan_of(const ForwardOptions& o, const Settings& settings, bool recordings) {
    SidsPlan plan{
        .config = sids_config_of(settings),
        .policy = {.all_frames = config_truth(settings.sids_all_frames), .recordings = recordings},
        .dry_run = o.dry_run};
    if (o.sids_url) plan.config.url = *o.sids_url;
    if (o.norad_id) plan.config.station.norad_id = *o.norad_id;
    if (o.callsign) plan.config.station.callsign = *o.callsign;
    if (o.lat) plan.config.station.latitude = *o.lat;
    if (o.lon) plan.config.station.longitude = *o.lon;
    if (o.sids_timeout) plan.config.timeouts.total = sids_request_timeout(*o.sids_timeout);
    return plan;
}

}  // namespace talvori
