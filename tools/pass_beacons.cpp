/*
 * Simulates a reproducible stream of beacon receptions. A linear congruential generator drives
 * every random choice through random and range. Each call to next moves the clock on about ten
 * seconds and calls begin_pass once the current pass has ended. It then derives elevation,
 * sunlight, battery and sensor samples from that time and builds the frame. Pass bounds, boot time
 * and counters carry over between calls.
 */
#include "pass_beacons.hpp"

#include <algorithm>
#include <cmath>

namespace talvori::tools {
namespace {

constexpr std::int64_t SECOND_MS = 1000;
constexpr std::int64_t MINUTE_MS = 60 * SECOND_MS;

}  // namespace

PassBeacons::PassBeacons(std::int64_t first_ms, std::uint32_t seed)
    : state_(seed), ms_(first_ms), boot_ms_(first_ms - 3 * 3600 * SECOND_MS) {
    // With both bounds at first_ms, the first next() already lies past pass_end_ms_, so a pass
    // begins at once and the first beacon comes one gap after first_ms.
    pass_begin_ms_ = pass_end_ms_ = first_ms;
}

std::uint32_t PassBeacons::random() {
    return state_ = state_ * 1664525u + 1013904223u;
}

int PassBeacons::range(int lo, int hi) {
    // Drops the low eight bits and is inclusive of hi, so range(0, 3) yields one of four values.
    return lo + static_cast<int>((random() >> 8) % static_cast<std::uint32_t>(hi - lo + 1));
}

void PassBeacons::begin_pass() {
    // Four to six passes a day: the next one an orbit or a few later.
    const std::int64_t gap = (95 + range(0, 3) * 95) * MINUTE_MS + range(-300, 300) * SECOND_MS;
    pass_begin_ms_ = pass_end_ms_ + gap;
    // Passes last 7 to 13 minutes.
    pass_end_ms_ = pass_begin_ms_ + range(7 * 60, 13 * 60) * SECOND_MS;
    ms_ = pass_begin_ms_;
    if (range(0, 199) == 0) {  // a reboot now and then
        ++bootcount_;
        boot_ms_ = pass_begin_ms_ - range(10, 80) * MINUTE_MS;
    }
}

PassBeacons::Heard PassBeacons::next() {
    // Beacons come 8.5 to 11.5 s apart.
    ms_ += 10 * SECOND_MS + range(-1500, 1500);
    if (ms_ > pass_end_ms_) begin_pass();
    // The +1 keeps along below 1, so elevation runs from 0 up to 1 mid-pass and back.
    const double along = static_cast<double>(ms_ - pass_begin_ms_) /
                         static_cast<double>(pass_end_ms_ - pass_begin_ms_ + 1);
    const double elevation = std::sin(M_PI * along);
    // Sunlit for about two thirds of an orbit of 95 minutes.
    const bool sunlit = std::fmod(static_cast<double>(ms_) / MINUTE_MS, 95.0) < 62.0;
    battery_mv_ += sunlit ? 2.5 : -3.5;
    battery_mv_ = std::clamp(battery_mv_, 7200.0, 8300.0);
    if (range(0, 29) == 0) ++cmd_heard_;

    BeaconValues v;
    v.beacon_id = beacon_id_++;
    v.beacon_type = range(0, 49) == 0 ? 2 : 1;
    // One beacon in twelve reports 0; otherwise about 118 near the horizon, down to 78 at the top.
    v.rssi = range(0, 11) == 0 ? 0 : static_cast<std::uint8_t>(118 - 40 * elevation + range(-3, 3));
    v.cmd_heard = cmd_heard_;
    v.eps_mask = static_cast<std::uint8_t>(sunlit ? 0x1F : 0x0F);
    v.bootcount = bootcount_;
    v.battery_mv = static_cast<std::uint16_t>(battery_mv_ + range(-6, 6));
    v.uptime_sec = static_cast<std::uint32_t>((ms_ - boot_ms_) / SECOND_MS);
    for (int s = 0; s < 9; ++s) {
        const double phase = static_cast<double>(v.uptime_sec) * 0.01 + s * 0.2;
        SensorSample& x = v.samples[static_cast<std::size_t>(s)];
        x.sample_num = s + 1;
        // The nine samples are one second apart and end at the uptime: s = 0 gives uptime − 8.
        x.time_sec = v.uptime_sec - static_cast<std::uint32_t>(8 - s);
        const double light = sunlit ? 1.0 : 0.05;
        x.gss_a = static_cast<std::uint16_t>(light * (1100 + 300 * std::sin(phase)) + range(0, 9));
        x.gss_b = static_cast<std::uint16_t>(light * (820 + 260 * std::cos(phase)) + range(0, 9));
        x.gss_c =
            static_cast<std::uint16_t>(light * (180 + 90 * std::sin(phase + 1.3)) + range(0, 5));
        x.gss_d =
            static_cast<std::uint16_t>(light * (60 + 40 * std::cos(phase + 0.4)) + range(0, 3));
        x.ess_x = static_cast<std::uint8_t>(128 + 20 * std::sin(phase * 0.7) + range(-1, 1));
        x.ess_y = static_cast<std::uint8_t>(76 + 12 * std::cos(phase * 0.7) + range(-1, 1));
        x.illum = {static_cast<std::uint8_t>(light * 240 + range(0, 10)),
                   static_cast<std::uint8_t>(light * 232 + range(0, 12)),
                   static_cast<std::uint8_t>(light * 182 + range(0, 8))};
    }
    return {ms_, ax25_ui_frame("CQ", "TL1", beacon_payload(v))};
}

}  // namespace talvori::tools
