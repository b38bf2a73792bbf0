/*
 * Builds the decoder's inputs byte by byte: a beacon payload, an AX.25 UI header or frame around
 * an info field, and a KISS time-stamp frame for recordings. Each builder fills a fresh byte
 * string, using local helpers that append fixed-width integers big- or little-endian.
 */
#include "beacon_builder.hpp"

#include "kiss.hpp"
#include "recording.hpp"

namespace talvori::tools {
namespace {

void put_u16_be(Bytes& b, std::uint16_t v) {
    b.insert(b.end(), {std::uint8_t(v >> 8), std::uint8_t(v)});
}
void put_u32_be(Bytes& b, std::uint32_t v) {
    b.insert(b.end(),
             {std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)});
}
void put_u16_le(Bytes& b, std::uint16_t v) {
    b.insert(b.end(), {std::uint8_t(v), std::uint8_t(v >> 8)});
}
void put_u32_le(Bytes& b, std::uint32_t v) {
    b.insert(b.end(),
             {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)});
}

// One sample record is 1 + 4*2 + 5 + 2 + 4 = 20 bytes, and this value is also written into every
// record.
constexpr std::uint16_t SAMPLE_SIZE = 20;

// AX.25 address: six characters shifted left by one, blank-filled, then the SSID byte.
void put_address(Bytes& b, std::string_view call, std::uint8_t ssid_byte) {
    for (std::size_t i = 0; i < 6; ++i) {
        const char c = i < call.size() ? call[i] : ' ';
        // Callsigns longer than six characters are cut, and the shift leaves bit 0 clear.
        b.push_back(static_cast<std::uint8_t>(c << 1));
    }
    b.push_back(ssid_byte);
}

}  // namespace

Bytes beacon_payload(const BeaconValues& v) {
    Bytes b;
    b.reserve(BEACON_HEADER_SIZE + 9 * SAMPLE_SIZE + 4);
    b.insert(b.end(), TALVORI_SIGNATURE.begin(), TALVORI_SIGNATURE.end());
    b.insert(b.end(), {v.beacon_id, v.beacon_type, v.rssi});
    put_u16_be(b, v.cmd_heard);
    b.push_back(v.eps_mask);
    put_u16_be(b, v.bootcount);
    put_u16_be(b, v.battery_mv);
    put_u32_be(b, v.uptime_sec);
    for (const SensorSample& s : v.samples) {
        b.push_back(static_cast<std::uint8_t>(s.sample_num));  // sensor id
        put_u16_le(b, s.gss_a);
        put_u16_le(b, s.gss_b);
        put_u16_le(b, s.gss_c);
        put_u16_le(b, s.gss_d);
        b.insert(b.end(), {s.ess_x, s.ess_y, s.illum[0], s.illum[1], s.illum[2]});
        put_u16_le(b, SAMPLE_SIZE);
        put_u32_le(b, s.time_sec);
    }
    b.insert(b.end(), {0x00, 0x00, 0x00, 0x00});  // trailer
    return b;
}

Bytes ax25_ui_header(std::string_view destination, std::string_view source) {
    Bytes b;
    // 0x60 is SSID 0 with the two reserved bits set; the source byte differs only in bit 0.
    put_address(b, destination, 0x60);
    put_address(b, source, 0x61);  // last address: extension bit set
    // Control 0x03 marks a UI frame, and PID 0xF0 means no layer-3 protocol.
    b.insert(b.end(), {0x03, 0xF0});
    return b;
}

Bytes ax25_ui_frame(std::string_view destination, std::string_view source, ByteView info) {
    Bytes b = ax25_ui_header(destination, source);
    b.insert(b.end(), info.begin(), info.end());
    return b;
}

Bytes kss_timestamp_frame(std::int64_t ms) {
    Bytes count(8);
    // Bytes are filled from the last as ms shifts right, so the most significant byte comes first:
    // 0x0102 gives six zero bytes, then 01, 02.
    for (int i = 7; i >= 0; --i, ms >>= 8) count[static_cast<std::size_t>(i)] = ms & 0xFF;
    return kiss_frame(KSS_TIMESTAMP_CMD, count);
}

}  // namespace talvori::tools
