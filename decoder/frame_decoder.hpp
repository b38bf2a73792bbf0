#pragma once
// Beacon frame decoder. Stateless: safe to call from several threads at once.
//
// A frame is an optional link header, then the beacon from its signature on. The header in
// front of the signature is, from 14 bytes on, an AX.25 address field:
//
//   offset  width  field
//        0      7  destination: six characters, each shifted left by one bit, then the SSID
//        7      7  source: the same
//       14      1  control
//       15      1  PID
//
// Fewer than 14 bytes in front of the signature are a custom framing whose last byte is the PID.
//
// The beacon, offsets from the first byte of the signature. Header fields big-endian:
//
//   offset  width  field
//        0      5  signature "TL1.0"
//        5      1  beacon id
//        6      1  beacon type (2: LEOP)
//        7      1  RSSI magnitude in dBm (0: not measured)
//        8      2  u16 BE telecommands heard
//       10      1  EPS mask (not shown in the report)
//       11      2  u16 BE EPS boot count
//       13      2  u16 BE battery voltage in mV
//       15      4  u32 BE uptime in s
//       19    180  sample area: nine samples of 20 bytes
//      199      4  trailer (never read)
//
// The sample area runs up to the last four bytes of the frame, whatever its length: a shorter
// area is filled up with zero bytes, a longer one is read to 180 bytes. A sample, little-endian,
// offsets from its first byte:
//
//   offset  width  field
//        0      1  sensor id (not decoded)
//        1      2  u16 LE sun sensor channel A
//        3      2  u16 LE sun sensor channel B
//        5      2  u16 LE sun sensor channel C
//        7      2  u16 LE sun sensor channel D
//        9      1  earth sensor X
//       10      1  earth sensor Y
//       11      3  earth sensor illumination channels 1, 2, 3
//       14      2  u16 LE sample size (not decoded)
//       16      4  u32 LE sample time in s
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "bytes.hpp"
#include "frame_quality.hpp"
#include "time_text.hpp"

namespace talvori {

// The five-byte beacon signature "TL1.0".
inline constexpr std::string_view TALVORI_SIGNATURE = "TL1.0";
// Header bytes from the signature to the sample area.
inline constexpr std::size_t BEACON_HEADER_SIZE = 19;

struct SensorSample {
    int sample_num = 0;
    std::uint32_t time_sec = 0;
    std::uint16_t gss_a = 0, gss_b = 0, gss_c = 0, gss_d = 0;
    std::uint8_t ess_x = 0, ess_y = 0;
    std::array<std::uint8_t, 3> illum{};

    bool operator==(const SensorSample&) const = default;
};

struct BeaconTelemetry {
    std::string signature;
    std::uint8_t beacon_id = 0;
    std::uint8_t beacon_type = 0;  // the byte behind mode_str
    std::string mode_str;
    std::uint8_t rssi = 0;
    std::string rssi_str;
    std::uint16_t cmd_heard = 0;
    std::uint8_t eps_mask = 0;
    std::uint16_t bootcount = 0;
    std::uint16_t battery_mv = 0;
    double battery_v = 0.0;
    std::uint32_t uptime_sec = 0;
    double uptime_hrs = 0.0;
    std::vector<SensorSample> samples;

    bool operator==(const BeaconTelemetry&) const = default;
};

// Where a reception instant came from: the clock when a frame arrived from the modem, a
// recording's own time stamp, or the clock when a frame was injected by hand (or a recording had
// no time stamp yet).
enum class TimeOrigin { live = 0, recorded = 1, manual = 2 };

struct DecodedFrame {
    std::string timestamp_utc;
    std::string timestamp_local;
    std::string source_label = "Manual";
    Bytes raw_input_bytes;
    Bytes raw_bytes;
    std::size_t total_length = 0;
    bool is_valid = true;
    bool is_telemetry = false;
    std::string framing_info;
    std::optional<BeaconTelemetry> telemetry;
    std::string error_msg;
    std::string formatted_log;
    // The reception instant behind the two time texts.
    RxTime rx_time{};
    TimeOrigin time_origin = TimeOrigin::manual;
    // The signal's quality when the built-in modem demodulated the frame; absent from a link.
    std::optional<FrameQuality> quality;

    bool operator==(const DecodedFrame&) const = default;
};

// Decodes the beacon that starts at the signature; absent when fewer than 19 bytes.
std::optional<BeaconTelemetry> parse_talvori_telemetry_dict(ByteView payload_bytes);

// Decodes one frame. Never fails and never throws: short, foreign or damaged frames give a
// record that says so. Without rx_time_utc the clock is read once.
DecodedFrame parse_talvori_frame(ByteView raw_input_bytes, std::string_view source_label = "Manual",
                                 std::optional<RxTime> rx_time_utc = std::nullopt,
                                 std::string_view lang = "en");
// The same over a record that is used again, frame after frame: once its texts, byte strings and
// samples have room for a frame, decoding another of that size allocates nothing. The record
// reads exactly as parse_talvori_frame's. raw_input_bytes must not lie in r.
void parse_talvori_frame_into(DecodedFrame& r, ByteView raw_input_bytes,
                              std::string_view source_label = "Manual",
                              std::optional<RxTime> rx_time_utc = std::nullopt,
                              std::string_view lang = "en");

// Position of the first signature in data, or npos.
std::size_t find_signature(ByteView data, std::size_t from = 0);

}  // namespace talvori
