/*
 * Adds the alarm options to the command line and runs --check-limits, which replays an archive
 * file against a limits file and prints each alarm transition. The limits path comes from the
 * saved settings unless --limits overrides it, and alarm_plan uses the TLE for the pass prediction
 * that staleness needs. In --check-limits, transitions go out through print, while print_alarm
 * writes them to standard error.
 */
#include "alarm_cli.hpp"

#include <fmt/format.h>

#include <CLI/CLI.hpp>
#include <iostream>

#include "alarm_replay.hpp"
#include "alarm_text.hpp"
#include "console.hpp"
#include "settings.hpp"
#include "time_text.hpp"

namespace talvori {

void add_alarm_options(CLI::App& app, AlarmOptions& o) {
    app.add_flag("--alarms", o.alarms,
                 "Julga cada beacon (--kss, --listen-agwpe, --listen-kiss, frame hex) contra os "
                 "limites e imprime cada transição de alarme na saída de erro")
        ->disable_flag_override();
    app.add_flag("--check-limits", o.check_limits,
                 "Repassa o arquivo de --archive (--from, --to) contra os limites e lista o que "
                 "teria alarmado; status 1 quando um alarme vermelho subiu")
        ->disable_flag_override();
    app.add_option("--limits", o.limits,
                   "Arquivo de limites (padrão: a configuração limits_path, senão limits.json)")
        ->type_name("FILE");
}

AlarmPlan alarm_plan_of(const AlarmOptions& o, const std::string& tle) {
    Settings settings = load_app_config();
    // Only the loaded copy of the settings is overridden.
    if (!o.limits.empty()) settings.limits_path = o.limits;
    return alarm_plan(settings, tle);
}

void print_alarm(const AlarmRecord& transition, bool json) {
    std::cerr << (json ? alarm_json(transition) : alarm_line(transition)) << '\n' << std::flush;
}

int run_check_limits(const AlarmOptions& o, const CheckRequest& r) {
    if (r.archive.empty()) {
        std::cerr << "error: --check-limits needs --archive PATH\n";
        return 2;
    }
    TimeRange range;
    // Both bounds are parsed in one loop. An empty text leaves its bound as it was, and the first
    // unreadable time ends with status 2.
    for (const auto& [text, bound, option] :
         {std::tuple{&r.from, &range.from_ms, "--from"}, std::tuple{&r.to, &range.to_ms, "--to"}}) {
        if (text->empty()) continue;
        const auto t = parse_time_iso_utc(*text);
        if (!t) {
            std::cerr << "error: " << option
                      << " is not an ISO 8601 UTC time (2026-09-06T14:03:22Z): " << *text << '\n';
            return 2;
        }
        *bound = t->time_since_epoch().count();
    }
    const AlarmPlan plan = alarm_plan_of(o, r.tle);
    // Trouble with the elements is only reported, and the replay still runs without a prediction.
    if (!plan.sky_trouble.empty())
        std::cerr << plan.sky_trouble << " (alarms without a prediction of passes)\n";
    try {
        Limits limits = load_limits(plan.limits);
        if (!plan.sky) print_status(r.json, "[*] No elements: staleness is not judged");
        const ReplayTally tally = replay_archive(
            r.archive, range, std::move(limits), plan.sky, [&](const AlarmTransition& t) {
                const AlarmRecord record = alarm_record(t);
                print(r.json ? alarm_json(record) : alarm_line(record));
            });
        print_status(r.json,
                     fmt::format("[*] {} beacons judged; {}", tally.beacons,
                                 tally.red_rose ? "a red alarm rose" : "no red alarm rose"));
        // Status 1 means a red alarm rose and 0 means none did. A failure to load the limits or to
        // replay gives 2, the same as an argument error.
        return tally.red_rose ? 1 : 0;
    } catch (const std::exception& e) {
        std::cerr << "[-] " << e.what() << '\n';
        return 2;
    }
}

}  // namespace talvori
