#include "decoder/frame_decoder.hpp"

#include <algorithm>

#include "decoder/frame_report.hpp"
#include "decoder/kiss.hpp"
#include "decoder/text_writer.hpp"

namespace talvori {
namespace {

// Beacon header fields are big-endian, sensor samples little-endian.
std::uint16_t read_u16_be(ByteView b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] << 8 | b[at + 1]);
}
std::uint32_t read_u32_be(ByteView b, std::size_t at) {
    return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 |
           std::uint32_t{b[at + 2]} << 8 | b[at + 3];
}
std::uint16_t read_u16_le(ByteView b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}
std::uint32_t read_u32_le(ByteView b, std::size_t at) {
    return b[at] | std::uint32_t{b[at + 1]} << 8 | std::uint32_t{b[at + 2]} << 16 |
           std::uint32_t{b[at + 3]} << 24;
}

constexpr std::size_t SAMPLE_COUNT = 9;
constexpr std::size_t SAMPLE_SIZE = 20;
constexpr std::size_t SAMPLE_AREA_SIZE = SAMPLE_COUNT * SAMPLE_SIZE;
constexpr std::size_t TRAILER_SIZE = 4;
constexpr std::uint8_t BEACON_TYPE_LEOP = 2;
// AX.25 address field: destination (7 bytes), source (7 bytes), then control and PID.
constexpr std::size_t AX25_MIN_HEADER = 14;

bool is_strip_space(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r') || (c >= 0x1C && c <= 0x1F);
}

// AX.25 address: six characters, each byte shifted right by one, white space stripped.
TextWriter write_callsign(TextWriter w, ByteView addr) {
    char call[6];
    for (std::size_t i = 0; i < 6; ++i) call[i] = static_cast<char>(addr[i] >> 1);
    const char* first = std::find_if_not(call, call + 6, is_strip_space);
    const char* last = call + 6;
    while (last > first && is_strip_space(last[-1])) --last;
    w << std::string_view(first, static_cast<std::size_t>(last - first));
    return w;
}

std::string describe_framing(ByteView raw, std::size_t n) {
    // AX.25: at most 48 bytes; custom framing: fewer than 14 bytes of header.
    char buf[96 + WRITER_SLACK];
    TextWriter w(buf);
    if (n >= AX25_MIN_HEADER) {
        const std::uint8_t ctrl = n > 14 ? raw[14] : 0;
        const std::uint8_t pid = n > 15 ? raw[15] : 0;
        w << "AX.25 (SRC=";
        w = write_callsign(w, raw.subspan(7));
        w << " DST=";
        w = write_callsign(w, raw);
        w << " CTRL=0x";
        w.hex(ctrl) << " PID=0x";
        w.hex(pid) << ')';
    } else if (n > 0) {
        w << "Custom framing (";
        w.dec(n) << "B): ";
        w.hex_dump(raw.first(n), AX25_MIN_HEADER) << " [PID=0x";
        w.hex(raw[n - 1]) << ']';
    } else {
        w << "Direct / No header (TL1.0 @ byte 0)";
    }
    return std::string(buf, w.end());
}

}  // namespace

std::size_t find_signature(ByteView data, std::size_t from) {
    if (from >= data.size()) return std::string_view::npos;
    const std::string_view hay(reinterpret_cast<const char*>(data.data()), data.size());
    return hay.find(TALVORI_SIGNATURE, from);
}

std::optional<BeaconTelemetry> parse_talvori_telemetry_dict(ByteView p) {
    if (p.size() < BEACON_HEADER_SIZE) return std::nullopt;
    BeaconTelemetry t;
    t.signature.assign(reinterpret_cast<const char*>(p.data()), TALVORI_SIGNATURE.size());
    t.beacon_id = p[5];
    t.beacon_type = p[6];
    t.mode_str = p[6] == BEACON_TYPE_LEOP ? "LEOP (Deployment)" : "DEFAULT (Nominal Orbit)";
    t.rssi = p[7];
    if (t.rssi == 0) {
        t.rssi_str = "N/A (0 dBm)";
    } else {
        char rssi[16 + WRITER_SLACK];
        TextWriter w(rssi);
        (w << '-').dec_byte(t.rssi) << " dBm";
        t.rssi_str.assign(rssi, w.end());
    }
    t.cmd_heard = read_u16_be(p, 8);
    t.eps_mask = p[10];
    t.bootcount = read_u16_be(p, 11);
    t.battery_mv = read_u16_be(p, 13);
    t.battery_v = t.battery_mv / 1000.0;
    t.uptime_sec = read_u32_be(p, 15);
    t.uptime_hrs = t.uptime_sec / 3600.0;

    // Sample area: up to the four-byte trailer, zero-filled or cut to 180 bytes.
    std::array<std::uint8_t, SAMPLE_AREA_SIZE> padded;
    ByteView a = p.subspan(BEACON_HEADER_SIZE);
    if (a.size() < SAMPLE_AREA_SIZE + TRAILER_SIZE) {
        padded.fill(0);
        if (a.size() > TRAILER_SIZE)
            std::copy_n(a.begin(), a.size() - TRAILER_SIZE, padded.begin());
        a = padded;
    }
    t.samples.resize(SAMPLE_COUNT);
    for (std::size_t i = 0; i < SAMPLE_COUNT; ++i) {
        const std::size_t o = i * SAMPLE_SIZE;  // a[o] is the sensor id, a[o+14..15] the size
        SensorSample& s = t.samples[i];
        s.sample_num = static_cast<int>(i + 1);
        s.gss_a = read_u16_le(a, o + 1);
        s.gss_b = read_u16_le(a, o + 3);
        s.gss_c = read_u16_le(a, o + 5);
        s.gss_d = read_u16_le(a, o + 7);
        s.ess_x = a[o + 9];
        s.ess_y = a[o + 10];
        s.illum = {a[o + 11], a[o + 12], a[o + 13]};
        s.time_sec = read_u32_le(a, o + 16);
    }
    return t;
}

DecodedFrame parse_talvori_frame(ByteView raw_input_bytes, std::string_view source_label,
                                 std::optional<RxTime> rx_time_utc, std::string_view lang) {
    DecodedFrame r;
    r.rx_time =
        rx_time_utc
            ? *rx_time_utc
            : std::chrono::floor<std::chrono::milliseconds>(std::chrono::system_clock::now());
    r.timestamp_utc = format_time_utc(r.rx_time);
    r.timestamp_local = format_time_local(r.rx_time);
    r.source_label = source_label;
    r.raw_input_bytes.assign(raw_input_bytes.begin(), raw_input_bytes.end());
    r.raw_bytes = unwrap_kiss(raw_input_bytes);
    r.total_length = r.raw_bytes.size();
    r.framing_info = "Unknown";

    if (r.total_length < TALVORI_SIGNATURE.size()) {
        r.is_valid = false;
        r.error_msg = rejection_message(lang);
        r.formatted_log = format_talvori_log(r, lang);
        return r;
    }
    const ByteView raw(r.raw_bytes);
    const std::size_t n = find_signature(raw);
    if (n == std::string_view::npos) {
        r.framing_info = "Non-telemetry data";
    } else {
        r.is_telemetry = true;
        r.framing_info = describe_framing(raw, n);
        r.telemetry = parse_talvori_telemetry_dict(raw.subspan(n));
    }
    r.formatted_log = format_talvori_log(r, lang);
    return r;
}

}  // namespace talvori
