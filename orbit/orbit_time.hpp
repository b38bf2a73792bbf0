#pragma once
// The instants of the orbit layer: UTC to the millisecond at the interface, as everywhere in the
// tree; an element set's epoch to the nanosecond, because a TLE gives it to 1e-8 day and an OMM
// to the microsecond.
#include <chrono>

namespace talvori::orbit {

using UtcTime = std::chrono::sys_time<std::chrono::milliseconds>;
using EpochTime = std::chrono::sys_time<std::chrono::nanoseconds>;

// Minutes from an epoch to an instant: SGP4's time argument.
inline double minutes_since(EpochTime epoch, UtcTime t) {
    return std::chrono::duration<double, std::ratio<60>>(t - epoch).count();
}

}  // namespace talvori::orbit
