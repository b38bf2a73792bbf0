#include "decoder/frame_report.hpp"

#include <fmt/format.h>

#include "decoder/hex.hpp"

namespace talvori {
namespace {

constexpr std::string_view SEPARATOR =
    "======================================================================";

// English first, Portuguese for every other language code.
std::string_view tr(std::string_view lang, std::string_view en, std::string_view pt) {
    return lang == "en" ? en : pt;
}

std::string latin1_to_utf8(ByteView data) {
    std::string out;
    out.reserve(data.size());
    for (std::uint8_t b : data) {
        if (b < 0x80) {
            out.push_back(static_cast<char>(b));
        } else {
            out.push_back(static_cast<char>(0xC0 | b >> 6));
            out.push_back(static_cast<char>(0x80 | (b & 0x3F)));
        }
    }
    return out;
}

void append_line(std::string& out, std::string_view line) {
    if (!out.empty()) out.push_back('\n');
    out.append(line);
}

void append_beacon(std::string& out, const BeaconTelemetry& t, std::string_view lang) {
    const bool en = lang == "en";
    append_line(out, fmt::format("🛰️ [{}]:", tr(lang, "DECODED TALVORI-1 TELEMETRY",
                                                "TELEMETRIA TALVORI-1 DECODIFICADA")));
    // The runs of blanks after each label are the same in both languages.
    append_line(out, fmt::format("   • {}:           {}", en ? "Signature" : "Assinatura",
                                 t.signature));
    append_line(out, fmt::format("   • Beacon ID:            #{}", t.beacon_id));
    append_line(out, fmt::format("   • {}:     {}", en ? "Operating Mode" : "Modo de Operação",
                                 t.mode_str));
    append_line(out, fmt::format("   • {}:  {}", en ? "Satellite RX RSSI" : "RX RSSI do Satélite",
                                 t.rssi_str));
    append_line(out, fmt::format("   • {}: {}", en ? "Telecommands Heard" : "Telecomandos Ouvidos",
                                 t.cmd_heard));
    append_line(out, fmt::format("   • EPS Reboot Count:     {}", t.bootcount));
    append_line(out, fmt::format("   • {}:    {:.3f} V ({} mV)",
                                 en ? "Battery Voltage" : "Tensão da Bateria", t.battery_v,
                                 t.battery_mv));
    append_line(out, fmt::format("   • {}:   {} s ({:.2f} {})",
                                 en ? "Satellite Uptime" : "Uptime do Satélite", t.uptime_sec,
                                 t.uptime_hrs, en ? "hours" : "horas"));
    if (t.samples.empty()) return;

    append_line(out, "");
    append_line(out, fmt::format("🔬 [{} - {} {} (GSS Sun & ESS Earth)]:",
                                 en ? "ATTITUDE SENSORS" : "SENSORES DE ATITUDE", t.samples.size(),
                                 en ? "SAMPLES" : "AMOSTRAS"));
    append_line(out, fmt::format("   # | {} | Sun Sensor GSS (a, b, c, d)      | Earth Sensor ESS "
                                 "(x, y, illum)",
                                 en ? "Time(s) " : "Tempo(s)"));
    append_line(out,
                "   --+----------+----------------------------------+-----------------------------");
    for (const SensorSample& s : t.samples) {
        const std::string gss =
            fmt::format("{:>4}, {:>4}, {:>4}, {:>4}", s.gss_a, s.gss_b, s.gss_c, s.gss_d);
        append_line(out, fmt::format("   {} | {:<8} | {:<32} | X={:>3}, Y={:>3}, Illum=[{}, {}, {}]",
                                     s.sample_num, s.time_sec, gss, s.ess_x, s.ess_y, s.illum[0],
                                     s.illum[1], s.illum[2]));
    }
}

std::string telemetry_report(const DecodedFrame& r, std::string_view lang) {
    std::string out;
    out.reserve(4096);
    append_line(out, SEPARATOR);
    append_line(out, fmt::format("📡 [{}] {} ({})",
                                 tr(lang, "TELEMETRY RECEPTION", "RECEPÇÃO DE TELEMETRIA"),
                                 r.timestamp_utc, r.timestamp_local));
    append_line(out, fmt::format("   {}: {}  |  {}: {}B  |  Unwrapped: {}B",
                                 tr(lang, "Origin", "Origem"), r.source_label,
                                 tr(lang, "Raw Size", "Tamanho Bruto"), r.raw_input_bytes.size(),
                                 r.total_length));
    append_line(out, fmt::format("   Framing: {}", r.framing_info));
    append_line(out, "");
    append_line(out, fmt::format("📦 [{}]:", tr(lang, "RAW PACKET RECEIVED (HEX)",
                                               "PACOTE BRUTO RECEBIDO (HEX)")));
    append_line(out, format_hex_dump(r.raw_input_bytes));
    append_line(out, "");
    if (r.telemetry) {
        append_beacon(out, *r.telemetry, lang);
    } else {
        append_line(out, tr(lang, "   [-] Incomplete telemetry payload.",
                            "   [-] Payload de telemetria incompleto."));
    }
    append_line(out, SEPARATOR);
    return out;
}

std::string other_report(const DecodedFrame& r, std::string_view lang) {
    std::string out;
    append_line(out, SEPARATOR);
    append_line(out, fmt::format("📦 [{}] {}",
                                 tr(lang, "RECEIVED FRAME (NO TL1.0 TELEMETRY)",
                                    "FRAME RECEBIDO (SEM TELEMETRIA TL1.0)"),
                                 r.timestamp_utc));
    append_line(out, fmt::format("   {}: {}  |  {}: {} bytes", tr(lang, "Origin", "Origem"),
                                 r.source_label, tr(lang, "Size", "Tamanho"), r.total_length));
    append_line(out, "");
    append_line(out, fmt::format("   [{}]:", tr(lang, "RAW HEX", "HEX BRUTO")));
    append_line(out, format_hex_dump(r.raw_input_bytes));
    append_line(out, "");
    // Each byte as the character of the same code (ISO-8859-1), control characters unchanged.
    append_line(out, fmt::format("   [{}]: '{}'", tr(lang, "TEXT", "TEXTO"),
                                 latin1_to_utf8(r.raw_bytes)));
    append_line(out, SEPARATOR);
    return out;
}

}  // namespace

std::string rejection_message(std::string_view lang) {
    return std::string(
        tr(lang, "Frame rejected: length less than 5 bytes after KISS unwrap.",
           "Frame rejeitado: comprimento menor que 5 bytes após desempacotamento KISS."));
}

std::string format_hex_dump(ByteView data, std::size_t bytes_per_line) {
    if (bytes_per_line == 0) bytes_per_line = 16;
    std::string out;
    out.reserve(data.size() * 3);
    for (std::size_t i = 0; i < data.size(); i += bytes_per_line) {
        if (i > 0) out.push_back('\n');
        out += to_hex(data.subspan(i, std::min(bytes_per_line, data.size() - i)));
    }
    return out;
}

std::string format_talvori_log(const DecodedFrame& result, std::string_view lang) {
    if (!result.is_valid) {
        // The stored message keeps the language of the decode call.
        const std::string msg = result.error_msg.empty() ? rejection_message(lang) : result.error_msg;
        return fmt::format("[{}] [-] {}", result.timestamp_utc, msg);
    }
    return result.is_telemetry ? telemetry_report(result, lang) : other_report(result, lang);
}

}  // namespace talvori
