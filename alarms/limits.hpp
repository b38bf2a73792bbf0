#pragma once
// The limits file: named limit sets, one of them active. A set gives, for each value of a beacon,
// up to four limits (red low, yellow low, yellow high, red high), a persistence and a deadband,
// and the rules of the events (reboot, EPS mask change, beacon type change, battery trend, link
// down, stale data) with their severities and thresholds. JSON, human-edited:
//
//   {"active": "Nominal",
//    "sets": {"Nominal": {"values": {"battery_mv": {"red_low": 3300, "yellow_low": 3500,
//                                                   "persistence": 2, "deadband": 20}},
//                         "events": {"reboot": {"severity": "red"},
//                                    "stale": {"severity": "red", "minutes": 3}},
//                         "rate_cap": {"notifications": 3, "minutes": 10}}}}
//
// A value beyond a limit is out (below a low one, above a high one); a limit reached is still in.
#include <array>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "alarm_values.hpp"

namespace talvori {

enum class Severity : std::uint8_t { normal = 0, yellow = 1, red = 2 };

std::string_view severity_name(Severity s);

struct Limit {
    std::optional<double> red_low{}, yellow_low{}, yellow_high{}, red_high{};
    // Consecutive beacons beyond a limit before the alarm rises.
    int persistence = 1;
    // How far back inside a limit a value must come before its level falls (hysteresis).
    double deadband = 0;
};

// An event that holds for the beacon that shows it (a reboot, a changed EPS mask or beacon type).
struct EventRule {
    Severity severity = Severity::yellow;
};
// The battery falling faster than mv_per_hour over the beacons of the last hours.
struct TrendRule {
    Severity severity = Severity::yellow;
    double mv_per_hour = 50;
    double hours = 24;
};
// Something that lasted longer than seconds (the link down during a pass, no beacon during a
// pass).
struct DurationRule {
    Severity severity = Severity::red;
    double seconds = 0;
};

// At most notifications notices per rule in any window of minutes; 0: no cap.
struct RateCap {
    int notifications = 0;
    double minutes = 10;
};

struct LimitSet {
    std::string name{};
    std::array<std::optional<Limit>, VALUE_COUNT> limits{};
    std::optional<EventRule> reboot{}, eps_mask_change{}, beacon_type_change{};
    std::optional<TrendRule> battery_trend{};
    std::optional<DurationRule> link_down{}, stale{};
    RateCap rate_cap{};

    const std::optional<Limit>& operator[](ValueId id) const {
        return limits[static_cast<std::size_t>(id)];
    }
};

struct Limits {
    std::vector<LimitSet> sets{};
    std::string active{};

    // The set of that name, or nullptr.
    const LimitSet* set_named(std::string_view name) const;
    const LimitSet& active_set() const { return *set_named(active); }
};

// A limits file that cannot be used; what() is one line that names the file and the place
// ("limits.json:12:7: ..." for its syntax, "limits.json: /sets/LEOP/values/battery_mv/red_low:
// ..." for its content).
class LimitsError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The limits of the text; origin names the file in an error. Throws LimitsError.
Limits parse_limits(std::string_view text, std::string_view origin);
// The limits of the file at path. Throws LimitsError.
Limits load_limits(const std::filesystem::path& path);

}  // namespace talvori
