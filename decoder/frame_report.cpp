/*
 * Writes the text report of one decoded frame and copies it into a string. format_talvori_log_into
 * first adds up an upper bound of the report's size from the frame's texts and byte counts. It
 * then writes into the thread's kept 64 KiB buffer or, when the bound is larger, into a buffer of
 * its own that is freed on return. One of three writers fills it: a single rejection line for an
 * invalid frame, the full beacon report, or a hex and text dump of a frame without telemetry. Each
 * writer takes a TextWriter by value and returns its advanced copy, so calls chain through
 * assignments to w.
 */
#include "frame_report.hpp"

#include <fmt/format.h>

#include <bit>
#include <cassert>
#include <cmath>
#include <memory>

#include "latin1.hpp"
#include "pick.hpp"
#include "text_writer.hpp"

namespace talvori {
namespace {

constexpr char SEPARATOR[] =
    "======================================================================";

// The texts that differ between the languages. The runs of blanks after the beacon labels are
// the same in both.
struct Texts {
    std::string_view reception, origin, raw_size, raw_packet, incomplete, decoded, signature, mode,
        rssi, commands, battery, uptime, hours, sensors, samples, time_column, other_frame, size,
        raw_hex, text, rejected;
};

constexpr Texts ENGLISH{"TELEMETRY RECEPTION",
                        "Origin",
                        "Raw Size",
                        "RAW PACKET RECEIVED (HEX)",
                        "   [-] Incomplete telemetry payload.",
                        "DECODED TALVORI-1 TELEMETRY",
                        "Signature",
                        "Operating Mode",
                        "Satellite RX RSSI",
                        "Telecommands Heard",
                        "Battery Voltage",
                        "Satellite Uptime",
                        "hours",
                        "ATTITUDE SENSORS",
                        "SAMPLES",
                        "Time(s) ",
                        "RECEIVED FRAME (NO TL1.0 TELEMETRY)",
                        "Size",
                        "RAW HEX",
                        "TEXT",
                        "Frame rejected: length less than 5 bytes after KISS unwrap."};

constexpr Texts PORTUGUESE{
    "RECEPÇÃO DE TELEMETRIA",
    "Origem",
    "Tamanho Bruto",
    "PACOTE BRUTO RECEBIDO (HEX)",
    "   [-] Payload de telemetria incompleto.",
    "TELEMETRIA TALVORI-1 DECODIFICADA",
    "Assinatura",
    "Modo de Operação",
    "RX RSSI do Satélite",
    "Telecomandos Ouvidos",
    "Tensão da Bateria",
    "Uptime do Satélite",
    "horas",
    "SENSORES DE ATITUDE",
    "AMOSTRAS",
    "Tempo(s)",
    "FRAME RECEBIDO (SEM TELEMETRIA TL1.0)",
    "Tamanho",
    "HEX BRUTO",
    "TEXTO",
    "Frame rejeitado: comprimento menor que 5 bytes após desempacotamento KISS."};

const Texts& texts(std::string_view lang) {
    return pick(lang, ENGLISH, PORTUGUESE);
}

// Room for everything but the variable parts a report is made of.
constexpr std::size_t FIXED_ROOM = 2048;
// A sample row: at most 110 bytes.
constexpr std::size_t ROW_ROOM = 128;
// "%.2f" of any double: at most 309 digits, a sign, the point and two decimals.
constexpr std::size_t HOURS_ROOM = 320;

// Reports up to this size are written into one buffer each thread keeps; bigger ones (frames of
// kilobytes) into memory of their own, so no thread holds on to a big buffer.
constexpr std::size_t KEPT_BUFFER_SIZE = 64 * 1024;

// The buffer is allocated on a thread's first call and freed when the thread exits. Its bytes are
// undefined until a writer fills them, and only the span up to the returned end is ever copied
// out.
char* thread_buffer() {
    thread_local const std::unique_ptr<char[]> buffer(
        new char[KEPT_BUFFER_SIZE]);  // not zero-filled
    return buffer.get();
}

// printf's "%.2f" of v: the binary value rounded to hundredths, ties to even.
TextWriter write_hundredths(TextWriter w, double v) {
    // The fast path needs v * 100 below 2^53 so that the scaling below is exact: 9e13 * 100 = 9e15
    // lies just under 2^53 (about 9.007e15). The negated comparison also sends NaN here, since
    // every comparison with NaN is false.
    if (std::signbit(v) || !(v < 9e13)) {  // NaN, infinities, negative and huge values
        char buf[HOURS_ROOM];              // fmt writes exactly the text
        return w << std::string_view(
                   buf, static_cast<std::size_t>(fmt::format_to(buf, "{:.2f}", v) - buf));
    }
    // v = m * 2^e exactly, and v * 100 < 2^53.
    const auto bits = std::bit_cast<std::uint64_t>(v);
    // With the sign bit known to be clear, the bits above the fraction are the biased exponent
    // alone.
    const auto biased = static_cast<int>(bits >> 52);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    // Subnormals (biased 0) have no implicit leading bit and the fixed exponent -1074. Normal
    // numbers add bit 52 and subtract the bias 1023 plus the 52 fraction bits. Example: 1.5 gives
    // m = 3 * 2^51 and e = -52.
    const std::uint64_t m = biased == 0 ? fraction : fraction | std::uint64_t{1} << 52;
    const int e = biased == 0 ? -1074 : biased - 1075;
    const std::uint64_t scaled = m * 100;  // below 2^60
    std::uint64_t hundredths = 0;
    if (e >= 0) {
        hundredths = scaled << e;
    } else if (e > -64) {
        // The low s bits are dropped and the remainder rounds to nearest, ties to the even
        // quotient; s stays below 64, so the shifts are defined. Example: 0.125 is 2^52 * 2^-55,
        // so scaled >> 55 = 12 and rest equals half; 12 is even, so the text is 0.12, as printf
        // prints it.
        const int s = -e;
        hundredths = scaled >> s;
        const std::uint64_t rest = scaled & ((std::uint64_t{1} << s) - 1);
        const std::uint64_t half = std::uint64_t{1} << (s - 1);
        if (rest > half || (rest == half && (hundredths & 1) != 0)) ++hundredths;
    }  // else below 2^-4: 0.00
    return w.fixed(hundredths, 2);
}

// Each byte as the character of the same code (ISO-8859-1), control characters unchanged.
TextWriter write_latin1(TextWriter w, ByteView data) {
    // The converter writes at the writer's end and returns the new end, from which a fresh writer
    // continues. A byte of 0x80 or above takes two UTF-8 bytes, which is why the room estimate
    // counts raw_bytes twice.
    return TextWriter(latin1_to_utf8(data, w.end()));
}

// The widths are fixed so that the columns line up under the header that write_beacon writes.
// Wider values push the later columns right instead of being cut.
TextWriter write_sample_row(TextWriter w, const SensorSample& s) {
    (w << "\n   ").dec(static_cast<std::uint64_t>(s.sample_num)) << " | ";
    w.left(s.time_sec, 8) << " | ";
    // The four sun-sensor channels together are left-aligned in 32 columns.
    const char* gss = w.end();
    w.right(s.gss_a, 4) << ", ";
    w.right(s.gss_b, 4) << ", ";
    w.right(s.gss_c, 4) << ", ";
    w.right(s.gss_d, 4);
    const auto used = static_cast<std::size_t>(w.end() - gss);
    // Four 4-wide fields and three ", " separators take 22 columns, so 10 blanks usually follow.
    if (used < 32) w.blanks(32 - used);
    w << " | X=";
    w.right_byte(s.ess_x) << ", Y=";
    w.right_byte(s.ess_y) << ", Illum=[";
    w.dec_byte(s.illum[0]) << ", ";
    w.dec_byte(s.illum[1]) << ", ";
    w.dec_byte(s.illum[2]) << ']';
    return w;
}

TextWriter write_beacon(TextWriter w, const BeaconTelemetry& t, const Texts& x) {
    w << "🛰️ [" << x.decoded << "]:\n   • " << x.signature << ":           " << t.signature
      << "\n   • Beacon ID:            #";
    w.dec_byte(t.beacon_id) << "\n   • " << x.mode << ":     " << t.mode_str << "\n   • " << x.rssi
                            << ":  " << t.rssi_str << "\n   • " << x.commands << ": ";
    w.dec(t.cmd_heard) << "\n   • EPS Reboot Count:     ";
    w.dec(t.bootcount) << "\n   • " << x.battery << ":    ";
    // battery_v is battery_mv / 1000: three decimals are the millivolts exactly.
    w.fixed(t.battery_mv, 3) << " V (";
    w.dec(t.battery_mv) << " mV)\n   • " << x.uptime << ":   ";
    w.dec(t.uptime_sec) << " s (";
    // Printed to two decimals, rounded exactly as printf's "%.2f" would round them.
    w = write_hundredths(w, t.uptime_hrs);
    w << ' ' << x.hours << ')';
    // A beacon without samples gets no sensor section at all, not even the table header.
    if (t.samples.empty()) return w;

    w << "\n\n🔬 [" << x.sensors << " - ";
    w.dec(t.samples.size())
        << ' ' << x.samples << " (GSS Sun & ESS Earth)]:\n   # | " << x.time_column
        << " | Sun Sensor GSS (a, b, c, d)      | Earth Sensor ESS (x, y, illum)\n"
           "   --+----------+----------------------------------+---------------"
           "--------------";
    for (const SensorSample& s : t.samples) w = write_sample_row(w, s);
    return w;
}

// Room for the beacon's variable parts only: its texts, the hours figure at its widest and one row
// bound per sample. FIXED_ROOM covers the labels and the fixed-width numbers.
std::size_t beacon_room(const BeaconTelemetry& t) {
    return t.signature.size() + t.mode_str.size() + t.rssi_str.size() + HOURS_ROOM +
           t.samples.size() * ROW_ROOM;
}

char* write_telemetry_report(char* out, const DecodedFrame& r, const Texts& x) {
    TextWriter w(out);
    w << SEPARATOR << "\n📡 [" << x.reception << "] " << r.timestamp_utc << " (" << r.timestamp_local
      << ")\n   " << x.origin << ": " << r.source_label << "  |  " << x.raw_size << ": ";
    w.dec(r.raw_input_bytes.size()) << "B  |  Unwrapped: ";
    w.dec(r.total_length) << "B\n   Framing: " << r.framing_info << "\n\n📦 [" << x.raw_packet
                          << "]:\n";
    // Three characters per input byte, which matches the 3 * raw_input_bytes.size() term of the
    // room estimate.
    w.hex_dump(r.raw_input_bytes, 16) << "\n\n";
    if (r.telemetry) {
        w = write_beacon(w, *r.telemetry, x);
    } else {
        w << x.incomplete;
    }
    w << "\n" << SEPARATOR;
    return w.end();
}

char* write_other_report(char* out, const DecodedFrame& r, const Texts& x) {
    TextWriter w(out);
    w << SEPARATOR << "\n📦 [" << x.other_frame << "] " << r.timestamp_utc << "\n   " << x.origin
      << ": " << r.source_label << "  |  " << x.size << ": ";
    w.dec(r.total_length) << " bytes\n\n   [" << x.raw_hex << "]:\n";
    w.hex_dump(r.raw_input_bytes, 16) << "\n\n   [" << x.text << "]: '";
    w = write_latin1(w, r.raw_bytes);
    w << "'\n" << SEPARATOR;
    return w.end();
}

char* write_rejected_line(char* out, const DecodedFrame& r, const Texts& x) {
    // The stored message keeps the language of the decode call.
    TextWriter w(out);
    // An empty stored message falls back to the rejection text in the report's own language.
    w << '[' << r.timestamp_utc << "] [-] " << (r.error_msg.empty() ? x.rejected : r.error_msg);
    return w.end();
}

}  // namespace

std::string rejection_message(std::string_view lang) {
    return std::string(texts(lang).rejected);
}

std::string format_talvori_log(const DecodedFrame& r, std::string_view lang) {
    std::string text;
    format_talvori_log_into(text, r, lang);
    return text;
}

void format_talvori_log_into(std::string& text, const DecodedFrame& r, std::string_view lang) {
    const Texts& x = texts(lang);
    // Example: a 223-byte frame with nine samples needs about 2048 + 669 + 446 + 1152 + 320 plus
    // slack and its texts. That stays far below 64 KiB, so the thread's buffer is used.
    const std::size_t room = FIXED_ROOM + WRITER_SLACK + r.timestamp_utc.size() +
                             r.timestamp_local.size() + r.source_label.size() +
                             r.framing_info.size() + r.error_msg.size() +
                             3 * r.raw_input_bytes.size() + 2 * r.raw_bytes.size() +
                             (r.telemetry ? beacon_room(*r.telemetry) : 0);
    std::unique_ptr<char[]> own;
    if (room > KEPT_BUFFER_SIZE) own.reset(new char[room]);
    char* const out = own ? own.get() : thread_buffer();
    char* const end = !r.is_valid      ? write_rejected_line(out, r, x)
                      : r.is_telemetry ? write_telemetry_report(out, r, x)
                                       : write_other_report(out, r, x);
    // This checks that the estimate held, with WRITER_SLACK still to spare after the written text.
    assert(static_cast<std::size_t>(end - out) + WRITER_SLACK <= room);
    // The whole report is written before text is touched, so text may be r.formatted_log itself.
    text.assign(out, end);
}

}  // namespace talvori
