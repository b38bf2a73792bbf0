/*
 * Compares one value of a beacon with the limits set for it and returns the worst limit crossed.
 */
#include "value_limit.hpp"

namespace talvori {

std::optional<ValueLimit> value_limit(const LimitSet& set, ValueId id,
                                      const BeaconTelemetry& beacon) {
    const std::optional<Limit>& limit = set[id];
    if (!limit) return std::nullopt;
    // The reading takes a zero receive time; the span's low end is compared with the lower limits
    // and its high end with the upper ones.
    const ValueSpan v = reading_of(beacon, RxTime{})[id];
    if (!v.present) return std::nullopt;
    // A value beyond a limit is out; a limit reached is still in.
    if (limit->red_low && v.low < *limit->red_low)
        return ValueLimit{Severity::red, LimitName::red_low, *limit->red_low};
    // With yellow_high 4100 and red_high 4200, a high of 4200 gives yellow_high (red is reached,
    // not passed), and 4201 gives red_high.
    if (limit->red_high && v.high > *limit->red_high)
        return ValueLimit{Severity::red, LimitName::red_high, *limit->red_high};
    if (limit->yellow_low && v.low < *limit->yellow_low)
        return ValueLimit{Severity::yellow, LimitName::yellow_low, *limit->yellow_low};
    if (limit->yellow_high && v.high > *limit->yellow_high)
        return ValueLimit{Severity::yellow, LimitName::yellow_high, *limit->yellow_high};
    return std::nullopt;
}

}  // namespace talvori
