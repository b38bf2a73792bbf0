#pragma once
// The terminal's forwarding to the SatNOGS DB: its options, the outbox report, and the plan it
// gives the station.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "settings.hpp"
#include "station.hpp"

namespace CLI {
class App;
}

namespace talvori {

// NORAD catalogue numbers are positive, nine digits at most (0: none, refused by the forwarding).
inline constexpr long long MAX_NORAD_ID = 999999999;
// The longest wait for the outbox that --forward-timeout asks, a year: any longer is the same.
inline constexpr double MAX_FORWARD_TIMEOUT_S = 365.0 * 24 * 3600;

struct ForwardOptions {
    bool forward = false;
    bool dry_run = false;
    bool outbox = false;
    double timeout_s = 60.0;
    // Absent: the value of config.json.
    std::optional<std::string> sids_url;
    std::optional<long long> norad_id;
    std::optional<std::string> callsign;
    std::optional<double> lat, lon;
    std::optional<double> sids_timeout;  // seconds one request may last

    bool forwarding() const { return forward || dry_run; }
    std::chrono::milliseconds timeout() const {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::duration<double>(std::min(timeout_s, MAX_FORWARD_TIMEOUT_S)));
    }
};

void add_forward_options(CLI::App& app, ForwardOptions& o);

// "--outbox": the counts and every failed entry with its reason. Status 0, or 1 when the archive
// cannot be read.
int run_outbox(const std::filesystem::path& archive);

// The SatNOGS DB forwarding that the options ask of a station: config.json's settings with the
// options over them. recordings: frames with recorded time stamps are queued too.
SidsPlan sids_plan_of(const ForwardOptions& o, const Settings& settings, bool recordings);

}  // namespace talvori
