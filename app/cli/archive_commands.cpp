/*
 * Turns --from and --to into a TimeRange and runs the two archive commands over a BeaconSource: an
 * export of beacons and a table of passes. Each reads the range first and returns 2 on an
 * unreadable time before the archive is touched; a failure of the archive or the output is caught
 * and becomes one "[-]" line with status 1.
 */
#include "archive_commands.hpp"

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <system_error>

#include "beacon_history.hpp"
#include "console.hpp"
#include "export.hpp"
#include "files.hpp"
#include "time_text.hpp"

namespace talvori {
namespace {

// Only its length is used: an end of ten characters, or eleven ending in Z, counts as a bare date.
constexpr std::string_view BARE_DATE = "YYYY-MM-DD";

}  // namespace

std::optional<TimeRange> range_of(const std::string& from, const std::string& to) {
    TimeRange range;
    // Each pair ties a text to the bound it fills; an empty text leaves that bound as TimeRange
    // starts it.
    for (const auto& [text, bound] : {std::pair{&from, &range.from_ms}, {&to, &range.to_ms}}) {
        if (text->empty()) continue;
        const auto t = parse_time_iso_utc(*text);
        if (!t) {
            std::cerr << "error: not an ISO 8601 UTC time (2026-09-06T14:03:22Z): " << *text
                      << '\n';
            return std::nullopt;
        }
        *bound = t->time_since_epoch().count();
    }
    // A bare date as the end of the range means the whole of that day.
    if (const std::string_view day = to;
        day.size() == BARE_DATE.size() || (day.size() == BARE_DATE.size() + 1 && day.back() == 'Z'))
        range.to_ms += std::chrono::milliseconds(std::chrono::days(1)).count() - 1;
    // For --to 2026-09-06, to_ms is that midnight plus 86 399 999 ms, the day's last millisecond,
    // so the inclusive end covers the whole day.
    return range;
}

int run_export(const BeaconSource& source, const std::string& export_file, const std::string& from,
               const std::string& to) {
    const auto format = export_format_for(export_file);
    if (!format) {
        std::cerr << "error: --export needs a .csv, .jsonl or .json file, or - for standard "
                     "output: "
                  << export_file << '\n';
        return 2;
    }
    const auto range = range_of(from, to);
    if (!range) return 2;
    const bool to_stdout = export_file == "-";
    try {
        if (to_stdout) {
            // No replacement file here: a failure partway leaves what was already written on
            // standard output.
            export_from(source, *range, *format, stdout);
            return 0;
        }
        // Written beside the file it replaces, then renamed: a failed export leaves it as it was.
        std::optional<FileReplacement> file;
        try {
            file.emplace(export_file, 0644);
        } catch (const std::system_error& e) {
            print("[-] Cannot write " + export_file + ": " + e.code().message());
            return 1;
        }
        // The descriptor is duplicated so that fclose closes only the copy, leaving the
        // replacement's own descriptor open for commit().
        std::FILE* out = ::fdopen(::dup(file->fd()), "wb");
        if (!out) throw std::runtime_error(std::strerror(errno));
        std::int64_t rows = 0;
        try {
            rows = export_from(source, *range, *format, out);
        } catch (...) {
            std::fclose(out);
            throw;
        }
        // fclose writes the buffered rows; if that fails (a full disk), the throw comes before
        // commit() and the old file stays.
        if (std::fclose(out) != 0) throw std::runtime_error(std::strerror(errno));
        file->commit();
        print(fmt::format("[+] {} beacons exported to {}", rows, export_file));
    } catch (const std::exception& e) {
        print(std::string("[-] Export failed: ") + e.what());
        return 1;
    }
    return 0;
}

namespace {

// Whole seconds, truncated; 3 725 400 ms is 3725 s, "01:02:05". Hours do not wrap: 100 hours
// prints "100:00:00".
std::string duration_text(std::int64_t ms) {
    const std::int64_t s = ms / 1000;
    return fmt::format("{:02}:{:02}:{:02}", s / 3600, s / 60 % 60, s % 60);
}

}  // namespace

int run_passes(const BeaconSource& source, const std::string& from, const std::string& to) {
    const auto range = range_of(from, to);
    if (!range) return 2;
    try {
        const std::vector<Pass> passes = passes_from(source, *range);
        print(fmt::format("{:<24}  {:<24}  {:>8}  {:>7}  {:>10}  {:>7}  {:>7}  {:>7}",
                          "start (UTC)", "end (UTC)", "duration", "beacons", "receptions",
                          "bat min", "bat max", "bat last"));
        for (const Pass& p : passes) {
            // Battery values held in millivolts are shown in volts with three decimals.
            print(fmt::format("{:<24}  {:<24}  {:>8}  {:>7}  {:>10}  {:>7.3f}  {:>7.3f}  {:>8.3f}",
                              format_time_iso_utc(RxTime(std::chrono::milliseconds(p.start_ms))),
                              format_time_iso_utc(RxTime(std::chrono::milliseconds(p.end_ms))),
                              duration_text(p.duration_ms()), p.beacons, p.receptions,
                              p.battery_min_mv / 1000.0, p.battery_max_mv / 1000.0,
                              p.battery_last_mv / 1000.0));
        }
        print(fmt::format("{} passes", passes.size()));
    } catch (const std::exception& e) {
        print(std::string("[-] ") + e.what());
        return 1;
    }
    return 0;
}

}  // namespace talvori
