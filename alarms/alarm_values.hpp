#pragma once
// The values of a beacon that limits judge, by name, and a beacon's reading of them. A sensor
// channel is read in each of the nine samples: its reading is the lowest and the highest of them,
// so a low limit judges the lowest and a high limit the highest.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "bytes.hpp"
#include "frame_decoder.hpp"

namespace talvori {

enum class ValueId : std::uint8_t {
    battery_mv,
    rssi_dbm,
    bootcount,
    uptime_sec,
    cmd_heard,
    eps_mask,
    ebn0_db,
    gss_a,
    gss_b,
    gss_c,
    gss_d,
    ess_x,
    ess_y,
    illum_1,
    illum_2,
    illum_3,
};
inline constexpr std::size_t VALUE_COUNT = 16;

// The names of the limits file, in the order of ValueId.
inline constexpr std::array<std::string_view, VALUE_COUNT> VALUE_NAMES = {
    "battery_mv", "rssi_dbm", "bootcount", "uptime_sec", "cmd_heard", "eps_mask",
    "ebn0_db",    "gss_a",    "gss_b",     "gss_c",      "gss_d",     "ess_x",
    "ess_y",      "illum_1",  "illum_2",   "illum_3"};

std::optional<ValueId> value_named(std::string_view name);

// One value of one beacon: the lowest and the highest (equal unless it is a sensor channel).
struct ValueSpan {
    bool present = false;
    double low = 0, high = 0;
};

struct Reading {
    RxTime time{};
    std::uint8_t beacon_id = 0;
    std::uint8_t beacon_type = 0;
    std::uint16_t bootcount = 0;
    std::uint32_t uptime_sec = 0;
    std::uint8_t eps_mask = 0;
    std::array<ValueSpan, VALUE_COUNT> values{};

    const ValueSpan& operator[](ValueId id) const { return values[static_cast<std::size_t>(id)]; }
};

// A beacon received at time; RSSI 0 (not measured) and an absent Eb/N0 are left out. The RSSI is
// the beacon's magnitude as a negative dBm figure.
Reading reading_of(const BeaconTelemetry& beacon, RxTime time,
                   std::optional<double> ebn0_db = std::nullopt);

}  // namespace talvori
