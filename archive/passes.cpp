/*
 * Groups beacons given oldest first into passes, opening a new pass after a long silence.
 */
#include "passes.hpp"

#include <algorithm>

namespace talvori {

void PassBuilder::add(std::int64_t time_ms, int battery_mv, std::int64_t receptions) {
    // Only a gap above PASS_GAP_MS opens a pass, so beacons 1,200,000 ms apart still share one; a
    // new pass's minimum and maximum start at its first reading, not zero.
    if (passes_.empty() || time_ms - passes_.back().end_ms > PASS_GAP_MS)
        passes_.push_back({.start_ms = time_ms,
                           .end_ms = time_ms,
                           .battery_min_mv = battery_mv,
                           .battery_max_mv = battery_mv});
    Pass& p = passes_.back();
    p.end_ms = time_ms;
    p.beacons += 1;
    p.receptions += receptions;
    p.battery_min_mv = std::min(p.battery_min_mv, battery_mv);
    p.battery_max_mv = std::max(p.battery_max_mv, battery_mv);
    p.battery_last_mv = battery_mv;
}

}  // namespace talvori
