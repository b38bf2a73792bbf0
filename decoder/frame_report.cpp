#include "decoder/frame_report.hpp"

#include <fmt/compile.h>
#include <fmt/format.h>

#include "decoder/text_writer.hpp"

namespace talvori {
namespace {

constexpr std::string_view SEPARATOR =
    "======================================================================";

// English first, Portuguese for every other language code.
std::string_view tr(std::string_view lang, std::string_view en, std::string_view pt) {
    return lang == "en" ? en : pt;
}

// Each byte as the character of the same code (ISO-8859-1), control characters unchanged.
void write_latin1(TextWriter& w, ByteView data) {
    for (std::uint8_t b : data) {
        if (b < 0x80) {
            w << static_cast<char>(b);
        } else {
            w << static_cast<char>(0xC0 | b >> 6) << static_cast<char>(0x80 | (b & 0x3F));
        }
    }
}

void write_sample_row(TextWriter& w, const SensorSample& s) {
    w << "\n   ";
    w.dec(static_cast<std::uint64_t>(s.sample_num)) << " | ";
    w.left(s.time_sec, 8) << " | ";
    // The four sun-sensor channels together are left-aligned in 32 columns.
    const std::size_t gss = w.mark();
    w.right(s.gss_a, 4) << ", ";
    w.right(s.gss_b, 4) << ", ";
    w.right(s.gss_c, 4) << ", ";
    w.right(s.gss_d, 4);
    w.pad_from(gss, 32) << " | X=";
    w.right(s.ess_x, 3) << ", Y=";
    w.right(s.ess_y, 3) << ", Illum=[";
    w.dec(s.illum[0]) << ", ";
    w.dec(s.illum[1]) << ", ";
    w.dec(s.illum[2]) << ']';
}

void write_beacon(TextWriter& w, const BeaconTelemetry& t, std::string_view lang) {
    const bool en = lang == "en";
    // The runs of blanks after each label are the same in both languages.
    w << "🛰️ [" << (en ? "DECODED TALVORI-1 TELEMETRY" : "TELEMETRIA TALVORI-1 DECODIFICADA")
      << "]:\n   • " << (en ? "Signature" : "Assinatura") << ":           " << t.signature
      << "\n   • Beacon ID:            #";
    w.dec(t.beacon_id) << "\n   • " << (en ? "Operating Mode" : "Modo de Operação")
                       << ":     " << t.mode_str << "\n   • "
                       << (en ? "Satellite RX RSSI" : "RX RSSI do Satélite") << ":  " << t.rssi_str
                       << "\n   • " << (en ? "Telecommands Heard" : "Telecomandos Ouvidos") << ": ";
    w.dec(t.cmd_heard) << "\n   • EPS Reboot Count:     ";
    w.dec(t.bootcount) << "\n   • " << (en ? "Battery Voltage" : "Tensão da Bateria") << ":    ";
    // battery_v is battery_mv / 1000: three decimals are the millivolts exactly.
    w.fixed(t.battery_mv, 3) << " V (";
    w.dec(t.battery_mv) << " mV)\n   • " << (en ? "Satellite Uptime" : "Uptime do Satélite")
                        << ":   ";
    char hours[32];
    const auto hours_end = fmt::format_to(hours, FMT_COMPILE("{:.2f}"), t.uptime_hrs);
    w.dec(t.uptime_sec) << " s (" << std::string_view(hours, static_cast<std::size_t>(hours_end - hours))
                        << ' ' << (en ? "hours" : "horas") << ')';
    if (t.samples.empty()) return;

    w << "\n\n🔬 [" << (en ? "ATTITUDE SENSORS" : "SENSORES DE ATITUDE") << " - ";
    w.dec(t.samples.size()) << ' ' << (en ? "SAMPLES" : "AMOSTRAS")
                            << " (GSS Sun & ESS Earth)]:\n   # | "
                            << (en ? "Time(s) " : "Tempo(s)")
                            << " | Sun Sensor GSS (a, b, c, d)      | Earth Sensor ESS (x, y, illum)\n"
                               "   --+----------+----------------------------------+---------------"
                               "--------------";
    for (const SensorSample& s : t.samples) write_sample_row(w, s);
}

std::string telemetry_report(const DecodedFrame& r, std::string_view lang) {
    TextWriter w(4096);
    w << SEPARATOR << "\n📡 [" << tr(lang, "TELEMETRY RECEPTION", "RECEPÇÃO DE TELEMETRIA") << "] "
      << r.timestamp_utc << " (" << r.timestamp_local << ")\n   " << tr(lang, "Origin", "Origem")
      << ": " << r.source_label << "  |  " << tr(lang, "Raw Size", "Tamanho Bruto") << ": ";
    w.dec(r.raw_input_bytes.size()) << "B  |  Unwrapped: ";
    w.dec(r.total_length) << "B\n   Framing: " << r.framing_info << "\n\n📦 ["
                          << tr(lang, "RAW PACKET RECEIVED (HEX)", "PACOTE BRUTO RECEBIDO (HEX)")
                          << "]:\n";
    w.hex_dump(r.raw_input_bytes.data(), r.raw_input_bytes.size(), 16) << "\n\n";
    if (r.telemetry) {
        write_beacon(w, *r.telemetry, lang);
    } else {
        w << tr(lang, "   [-] Incomplete telemetry payload.", "   [-] Payload de telemetria incompleto.");
    }
    w << '\n' << SEPARATOR;
    return w.take();
}

std::string other_report(const DecodedFrame& r, std::string_view lang) {
    TextWriter w(1024 + r.raw_input_bytes.size() * 4);
    w << SEPARATOR << "\n📦 ["
      << tr(lang, "RECEIVED FRAME (NO TL1.0 TELEMETRY)", "FRAME RECEBIDO (SEM TELEMETRIA TL1.0)")
      << "] " << r.timestamp_utc << "\n   " << tr(lang, "Origin", "Origem") << ": "
      << r.source_label << "  |  " << tr(lang, "Size", "Tamanho") << ": ";
    w.dec(r.total_length) << " bytes\n\n   [" << tr(lang, "RAW HEX", "HEX BRUTO") << "]:\n";
    w.hex_dump(r.raw_input_bytes.data(), r.raw_input_bytes.size(), 16)
        << "\n\n   [" << tr(lang, "TEXT", "TEXTO") << "]: '";
    write_latin1(w, r.raw_bytes);
    w << "'\n" << SEPARATOR;
    return w.take();
}

}  // namespace

std::string rejection_message(std::string_view lang) {
    return std::string(
        tr(lang, "Frame rejected: length less than 5 bytes after KISS unwrap.",
           "Frame rejeitado: comprimento menor que 5 bytes após desempacotamento KISS."));
}

std::string format_hex_dump(ByteView data, std::size_t bytes_per_line) {
    TextWriter w(data.size() * 3);
    w.hex_dump(data.data(), data.size(), bytes_per_line);
    return w.take();
}

std::string format_talvori_log(const DecodedFrame& result, std::string_view lang) {
    if (!result.is_valid) {
        // The stored message keeps the language of the decode call.
        TextWriter w(256);
        w << '[' << result.timestamp_utc << "] [-] "
          << (result.error_msg.empty() ? rejection_message(lang) : result.error_msg);
        return w.take();
    }
    return result.is_telemetry ? telemetry_report(result, lang) : other_report(result, lang);
}

}  // namespace talvori
