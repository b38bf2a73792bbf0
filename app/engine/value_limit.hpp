#pragma once
// Where one value of a beacon stands against the limits of a set, for a view that colours it:
// the worst limit this beacon's value is beyond. Persistence and deadband decide when an alarm
// rises and falls, not where a value stands: a card shows its value beyond a limit at once.
#include <cstdint>
#include <optional>

#include "alarm_values.hpp"
#include "frame_decoder.hpp"
#include "limits.hpp"

namespace talvori {

enum class LimitName : std::uint8_t { red_low, yellow_low, yellow_high, red_high };

struct ValueLimit {
    Severity severity = Severity::normal;
    LimitName crossed = LimitName::red_low;
    double limit = 0;  // in the value's own unit (battery_mv: mV)
};

// The worst limit of set that value id of beacon is beyond (red before yellow); nullopt when the
// value is within all of them, the set has none for it, or the beacon lacks it (RSSI 0).
std::optional<ValueLimit> value_limit(const LimitSet& set, ValueId id,
                                      const BeaconTelemetry& beacon);

}  // namespace talvori
