#pragma once
// Builds beacon frames byte by byte, for generators, benchmarks and tests.
#include <array>
#include <string_view>

#include "frame_decoder.hpp"

namespace talvori::tools {

struct BeaconValues {
    std::uint8_t beacon_id = 0;
    std::uint8_t beacon_type = 1;  // 2 = LEOP
    std::uint8_t rssi = 0;         // magnitude of a negative dBm value, 0 = not available
    std::uint16_t cmd_heard = 0;
    std::uint8_t eps_mask = 0;
    std::uint16_t bootcount = 0;
    std::uint16_t battery_mv = 0;
    std::uint32_t uptime_sec = 0;
    std::array<SensorSample, 9> samples{};
};

// Signature, 19-byte big-endian header, nine 20-byte little-endian samples, 4-byte trailer.
Bytes beacon_payload(const BeaconValues& v);

// AX.25 UI frame header (destination, source, control 0x03, PID 0xF0); callsigns up to six
// characters, SSID 0.
Bytes ax25_ui_header(std::string_view destination, std::string_view source);

// An AX.25 UI frame from source to destination carrying info.
Bytes ax25_ui_frame(std::string_view destination, std::string_view source, ByteView info);

// A time-stamp frame of a .kss recording (KISS command 0x09, 8-byte big-endian milliseconds).
Bytes kss_timestamp_frame(std::int64_t ms);

}  // namespace talvori::tools
