/*
 * Turns a decoded beacon into a Reading, a fixed array of value spans indexed by ValueId, and
 * finds a ValueId from its name in the limits file. Single values fill their slot with a span
 * whose low and high are equal. Sensor channels are widened sample by sample into the lowest and
 * highest seen.
 */
#include "alarm_values.hpp"

#include <algorithm>

namespace talvori {
namespace {

void set(Reading& r, ValueId id, double v) {
    r.values[static_cast<std::size_t>(id)] = {.present = true, .low = v, .high = v};
}

// The first sample seeds both ends, and later ones only push low down or high up: with samples 3,
// 7, 5 the span ends as low 3, high 7.
void widen(Reading& r, ValueId id, double v) {
    ValueSpan& s = r.values[static_cast<std::size_t>(id)];
    if (!s.present) {
        s = {.present = true, .low = v, .high = v};
        return;
    }
    s.low = std::min(s.low, v);
    s.high = std::max(s.high, v);
}

}  // namespace

std::optional<ValueId> value_named(std::string_view name) {
    const auto it = std::find(VALUE_NAMES.begin(), VALUE_NAMES.end(), name);
    if (it == VALUE_NAMES.end()) return std::nullopt;
    // The position in VALUE_NAMES is taken as the enum's value, which holds because the names are
    // listed in ValueId order.
    return static_cast<ValueId>(it - VALUE_NAMES.begin());
}

Reading reading_of(const BeaconTelemetry& b, RxTime time, std::optional<double> ebn0_db) {
    Reading r{.time = time,
              .beacon_id = b.beacon_id,
              .beacon_type = b.beacon_type,
              .bootcount = b.bootcount,
              .uptime_sec = b.uptime_sec,
              .eps_mask = b.eps_mask};
    set(r, ValueId::battery_mv, b.battery_mv);
    // An rssi of 40 becomes -40 dBm.
    if (b.rssi != 0) set(r, ValueId::rssi_dbm, -static_cast<double>(b.rssi));
    set(r, ValueId::bootcount, b.bootcount);
    set(r, ValueId::uptime_sec, b.uptime_sec);
    set(r, ValueId::cmd_heard, b.cmd_heard);
    set(r, ValueId::eps_mask, b.eps_mask);
    if (ebn0_db) set(r, ValueId::ebn0_db, *ebn0_db);
    for (const SensorSample& s : b.samples) {
        widen(r, ValueId::gss_a, s.gss_a);
        widen(r, ValueId::gss_b, s.gss_b);
        widen(r, ValueId::gss_c, s.gss_c);
        widen(r, ValueId::gss_d, s.gss_d);
        widen(r, ValueId::ess_x, s.ess_x);
        widen(r, ValueId::ess_y, s.ess_y);
        widen(r, ValueId::illum_1, s.illum[0]);
        widen(r, ValueId::illum_2, s.illum[1]);
        widen(r, ValueId::illum_3, s.illum[2]);
    }
    return r;
}

}  // namespace talvori
