/*
 * Serializes one decoded frame as a single-line JSON object and writes it to standard output.
 * Every frame gets the common fields. Decoded telemetry adds flat beacon fields and one prefixed
 * group per sensor sample, and audio frames add a nested quality object.
 */
#include "json_lines_sink.hpp"

#include <fmt/format.h>

#include <iostream>
#include <nlohmann/json.hpp>

#include "time_text.hpp"

namespace talvori {
namespace {

std::string_view origin_name(TimeOrigin origin) {
    switch (origin) {
        case TimeOrigin::live:
            return "live";
        case TimeOrigin::recorded:
            return "recorded";
        case TimeOrigin::manual:
            return "manual";
    }
    // Fallback for a value outside the enum.
    return "manual";
}

std::string plain_hex(ByteView bytes) {
    std::string text;
    // Two uppercase hex digits per byte with no separators: bytes 0x0A 0xFF give "0AFF".
    text.reserve(bytes.size() * 2);
    for (const std::uint8_t b : bytes) fmt::format_to(std::back_inserter(text), "{:02X}", b);
    return text;
}

}  // namespace

std::string frame_json_line(const DecodedFrame& frame) {
    // ordered_json keeps insertion order, so every line lists its keys in the order they are set
    // below.
    nlohmann::ordered_json j;
    j["time_utc"] = format_time_iso_utc(frame.rx_time);
    j["time_origin"] = origin_name(frame.time_origin);
    j["source"] = frame.source_label;
    j["framing"] = frame.framing_info;
    j["length"] = frame.total_length;
    j["raw_hex"] = plain_hex(frame.raw_input_bytes);
    j["valid"] = frame.is_valid;
    j["telemetry"] = frame.is_telemetry;
    j["error"] = frame.error_msg;
    if (const auto& t = frame.telemetry) {
        j["beacon_id"] = t->beacon_id;
        j["beacon_type"] = t->beacon_type;
        j["mode"] = t->mode_str;
        j["rssi"] = t->rssi;
        j["rssi_text"] = t->rssi_str;
        j["cmd_heard"] = t->cmd_heard;
        j["eps_mask"] = t->eps_mask;
        j["bootcount"] = t->bootcount;
        j["battery_mv"] = t->battery_mv;
        j["battery_v"] = t->battery_v;
        j["uptime_sec"] = t->uptime_sec;
        j["uptime_hrs"] = t->uptime_hrs;
        for (const SensorSample& s : t->samples) {
            // Sample number 2 yields keys such as sample_2_time_sec; two samples with the same
            // number write to the same keys, the later overwriting the earlier.
            const std::string p = fmt::format("sample_{}_", s.sample_num);
            j[p + "time_sec"] = s.time_sec;
            j[p + "gss_a"] = s.gss_a;
            j[p + "gss_b"] = s.gss_b;
            j[p + "gss_c"] = s.gss_c;
            j[p + "gss_d"] = s.gss_d;
            j[p + "ess_x"] = s.ess_x;
            j[p + "ess_y"] = s.ess_y;
            // The illuminance array's indices 0..2 become suffixes 1..3.
            j[p + "illum_1"] = s.illum[0];
            j[p + "illum_2"] = s.illum[1];
            j[p + "illum_3"] = s.illum[2];
        }
    }
    // Audio frames only: a link frame's line stays as it always was.
    if (const auto& q = frame.quality) {
        // Nested under one key, unlike the flat telemetry fields.
        j["quality"] = {{"ebn0_db", q->ebn0_db},
                        {"level_dbfs", q->level_dbfs},
                        {"dc_offset", q->dc_offset},
                        {"fixed_bits", q->fixed_bits},
                        {"decoder", q->decoder}};
    }
    // Labels and foreign bytes may hold anything: invalid UTF-8 is replaced, never thrown on.
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void JsonLinesSink::take(const DecodedFrame& frame) {
    // Flushing after each line writes it out at once even when stdout is a fully buffered pipe.
    std::cout << frame_json_line(frame) << '\n' << std::flush;
}

}  // namespace talvori
