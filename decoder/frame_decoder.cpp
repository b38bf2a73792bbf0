#include "frame_decoder.hpp"

#include <algorithm>

#include "byte_order.hpp"
#include "frame_report.hpp"
#include "kiss.hpp"
#include "latin1.hpp"
#include "text_writer.hpp"

namespace talvori {
namespace {

// Beacon header offsets (the table in the header file).
constexpr std::size_t BEACON_ID_AT = 5;
constexpr std::size_t BEACON_TYPE_AT = 6;
constexpr std::size_t RSSI_AT = 7;
constexpr std::size_t CMD_HEARD_AT = 8;
constexpr std::size_t EPS_MASK_AT = 10;
constexpr std::size_t BOOTCOUNT_AT = 11;
constexpr std::size_t BATTERY_MV_AT = 13;
constexpr std::size_t UPTIME_AT = 15;
constexpr std::uint8_t BEACON_TYPE_LEOP = 2;

constexpr std::size_t SAMPLE_COUNT = 9;
constexpr std::size_t SAMPLE_SIZE = 20;
constexpr std::size_t SAMPLE_AREA_SIZE = SAMPLE_COUNT * SAMPLE_SIZE;
constexpr std::size_t TRAILER_SIZE = 4;
// Sample offsets, from the sample's first byte.
constexpr std::size_t GSS_A_AT = 1;
constexpr std::size_t GSS_B_AT = 3;
constexpr std::size_t GSS_C_AT = 5;
constexpr std::size_t GSS_D_AT = 7;
constexpr std::size_t ESS_X_AT = 9;
constexpr std::size_t ESS_Y_AT = 10;
constexpr std::size_t ILLUM_AT = 11;
constexpr std::size_t SAMPLE_TIME_AT = 16;

// AX.25 address field.
constexpr std::size_t AX25_DESTINATION_AT = 0;
constexpr std::size_t AX25_SOURCE_AT = 7;
constexpr std::size_t AX25_CALLSIGN_SIZE = 6;
constexpr std::size_t AX25_CONTROL_AT = 14;
constexpr std::size_t AX25_PID_AT = 15;
// Fewer bytes in front of the signature are a custom framing.
constexpr std::size_t AX25_MIN_HEADER = 14;

// AX.25 address: six characters, each byte shifted right by one, white space stripped.
TextWriter write_callsign(TextWriter w, ByteView addr) {
    std::uint8_t call[AX25_CALLSIGN_SIZE];
    for (std::size_t i = 0; i < AX25_CALLSIGN_SIZE; ++i) call[i] = addr[i] >> 1;
    const ByteView text = strip_latin1_space(call);
    w << std::string_view(reinterpret_cast<const char*>(text.data()), text.size());
    return w;
}

// The framing text of the n header bytes in front of the signature, over text.
void assign_framing(std::string& text, ByteView raw, std::size_t n) {
    // AX.25: at most 48 bytes; custom framing: fewer than 14 bytes of header.
    char buf[96 + WRITER_SLACK];
    TextWriter w(buf);
    if (n >= AX25_MIN_HEADER) {
        const std::uint8_t ctrl = n > AX25_CONTROL_AT ? raw[AX25_CONTROL_AT] : 0;
        const std::uint8_t pid = n > AX25_PID_AT ? raw[AX25_PID_AT] : 0;
        w << "AX.25 (SRC=";
        w = write_callsign(w, raw.subspan(AX25_SOURCE_AT));
        w << " DST=";
        w = write_callsign(w, raw.subspan(AX25_DESTINATION_AT));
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
    text.assign(buf, w.end());
}

// The beacon from its signature on (at least its 19 header bytes), over t: its texts and samples
// keep their room.
void read_telemetry(BeaconTelemetry& t, ByteView p) {
    t.signature.assign(reinterpret_cast<const char*>(p.data()), TALVORI_SIGNATURE.size());
    t.beacon_id = p[BEACON_ID_AT];
    t.beacon_type = p[BEACON_TYPE_AT];
    t.mode_str =
        t.beacon_type == BEACON_TYPE_LEOP ? "LEOP (Deployment)" : "DEFAULT (Nominal Orbit)";
    t.rssi = p[RSSI_AT];
    if (t.rssi == 0) {
        t.rssi_str = "N/A (0 dBm)";
    } else {
        char rssi[16 + WRITER_SLACK];
        TextWriter w(rssi);
        (w << '-').dec_byte(t.rssi) << " dBm";
        t.rssi_str.assign(rssi, w.end());
    }
    t.cmd_heard = read_u16_be(p, CMD_HEARD_AT);
    t.eps_mask = p[EPS_MASK_AT];
    t.bootcount = read_u16_be(p, BOOTCOUNT_AT);
    t.battery_mv = read_u16_be(p, BATTERY_MV_AT);
    t.battery_v = t.battery_mv / 1000.0;
    t.uptime_sec = read_u32_be(p, UPTIME_AT);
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
        const std::size_t o = i * SAMPLE_SIZE;
        SensorSample& s = t.samples[i];
        s.sample_num = static_cast<int>(i + 1);
        s.gss_a = read_u16_le(a, o + GSS_A_AT);
        s.gss_b = read_u16_le(a, o + GSS_B_AT);
        s.gss_c = read_u16_le(a, o + GSS_C_AT);
        s.gss_d = read_u16_le(a, o + GSS_D_AT);
        s.ess_x = a[o + ESS_X_AT];
        s.ess_y = a[o + ESS_Y_AT];
        s.illum = {a[o + ILLUM_AT], a[o + ILLUM_AT + 1], a[o + ILLUM_AT + 2]};
        s.time_sec = read_u32_le(a, o + SAMPLE_TIME_AT);
    }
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
    read_telemetry(t, p);
    return t;
}

DecodedFrame parse_talvori_frame(ByteView raw_input_bytes, std::string_view source_label,
                                 std::optional<RxTime> rx_time_utc, std::string_view lang) {
    DecodedFrame r;
    parse_talvori_frame_into(r, raw_input_bytes, source_label, rx_time_utc, lang);
    return r;
}

void parse_talvori_frame_into(DecodedFrame& r, ByteView raw_input_bytes,
                              std::string_view source_label, std::optional<RxTime> rx_time_utc,
                              std::string_view lang) {
    // Every member is set: the record reads the same as a fresh one, its texts and byte strings
    // written over the room they already have.
    r.rx_time =
        rx_time_utc
            ? *rx_time_utc
            : std::chrono::floor<std::chrono::milliseconds>(std::chrono::system_clock::now());
    r.time_origin = TimeOrigin::manual;
    r.quality.reset();
    assign_time_utc(r.timestamp_utc, r.rx_time);
    assign_time_local(r.timestamp_local, r.rx_time);
    r.source_label.assign(source_label);
    r.raw_input_bytes.assign(raw_input_bytes.begin(), raw_input_bytes.end());
    unwrap_kiss_into(r.raw_bytes, raw_input_bytes);
    r.total_length = r.raw_bytes.size();
    r.is_valid = true;
    r.is_telemetry = false;
    r.framing_info.assign("Unknown");
    r.error_msg.clear();

    const ByteView raw(r.raw_bytes);
    const std::size_t n = find_signature(raw);  // none in a frame shorter than the signature
    if (r.total_length < TALVORI_SIGNATURE.size()) {
        r.is_valid = false;
        r.error_msg = rejection_message(lang);
    } else if (n == std::string_view::npos) {
        r.framing_info.assign("Non-telemetry data");
    } else {
        r.is_telemetry = true;
        assign_framing(r.framing_info, raw, n);
    }
    const ByteView beacon = n == std::string_view::npos ? ByteView() : raw.subspan(n);
    if (beacon.size() < BEACON_HEADER_SIZE) {
        r.telemetry.reset();
    } else {
        read_telemetry(r.telemetry ? *r.telemetry : r.telemetry.emplace(), beacon);
    }
    format_talvori_log_into(r.formatted_log, r, lang);
}

}  // namespace talvori
