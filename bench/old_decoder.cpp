// The old report writer and recording extraction, unchanged but for their namespace and the
// parts of the decoder they used.
#include "old_decoder.hpp"

#include <fmt/compile.h>
#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <ctime>

#include "kiss.hpp"
#include "recording.hpp"

namespace talvori::old {
namespace {

class TextWriter {
  public:
    explicit TextWriter(std::size_t capacity) { out_.resize(capacity); }

    TextWriter& operator<<(std::string_view s) {
        std::memcpy(room(s.size()), s.data(), s.size());
        len_ += s.size();
        return *this;
    }
    TextWriter& operator<<(char c) {
        *room(1) = c;
        ++len_;
        return *this;
    }
    // Decimal, at least `width` columns, blanks on the left (right-aligned) or right.
    TextWriter& right(std::uint64_t v, std::size_t width) { return number(v, width, ' ', false); }
    TextWriter& left(std::uint64_t v, std::size_t width) { return number(v, width, ' ', true); }
    TextWriter& zeros(std::uint64_t v, std::size_t width) { return number(v, width, '0', false); }
    TextWriter& dec(std::uint64_t v) { return number(v, 0, ' ', false); }
    // v / 10^decimals with exactly `decimals` digits after the point.
    TextWriter& fixed(std::uint64_t v, unsigned decimals);
    // Two upper-case hex digits a byte, single blanks between bytes, a line feed every
    // bytes_per_line bytes.
    TextWriter& hex_dump(const std::uint8_t* data, std::size_t size, std::size_t bytes_per_line);
    // Blanks until `width` bytes stand after the position returned by mark().
    std::size_t mark() const { return len_; }
    TextWriter& pad_from(std::size_t mark, std::size_t width) {
        const std::size_t used = len_ - mark;
        if (used < width) fill(' ', width - used);
        return *this;
    }
    std::string take() {
        out_.resize(len_);
        len_ = 0;
        return std::move(out_);
    }

  private:
    // Space for n more bytes at the end of the text.
    char* room(std::size_t n) {
        if (len_ + n > out_.size()) out_.resize(2 * (len_ + n));
        return out_.data() + len_;
    }
    void fill(char c, std::size_t n) {
        std::memset(room(n), c, n);
        len_ += n;
    }
    TextWriter& number(std::uint64_t v, std::size_t width, char pad, bool left_aligned) {
        char digits[20];
        char* d = digits + sizeof digits;
        do {
            *--d = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v != 0);
        const auto n = static_cast<std::size_t>(digits + sizeof digits - d);
        const std::size_t blanks = n < width ? width - n : 0;
        char* p = room(n + blanks);
        if (!left_aligned) p = std::fill_n(p, blanks, pad);
        p = std::copy_n(d, n, p);
        if (left_aligned) std::fill_n(p, blanks, pad);
        len_ += n + blanks;
        return *this;
    }

    std::string out_;
    std::size_t len_ = 0;
};

inline TextWriter& TextWriter::fixed(std::uint64_t v, unsigned decimals) {
    std::uint64_t scale = 1;
    for (unsigned i = 0; i < decimals; ++i) scale *= 10;
    dec(v / scale) << '.';
    return zeros(v % scale, decimals);
}

inline TextWriter& TextWriter::hex_dump(const std::uint8_t* data, std::size_t size,
                                        std::size_t bytes_per_line) {
    static constexpr char DIGITS[] = "0123456789ABCDEF";
    if (size == 0) return *this;
    if (bytes_per_line == 0) bytes_per_line = 16;
    char* p = room(size * 3);  // the blank after the last byte is written, then taken back
    for (std::size_t line = 0; line < size; line += bytes_per_line) {
        if (line > 0) *p++ = '\n';
        const std::size_t end = std::min(size, line + bytes_per_line);
        for (std::size_t i = line; i < end; ++i) {
            *p++ = DIGITS[data[i] >> 4];
            *p++ = DIGITS[data[i] & 0x0F];
            *p++ = ' ';
        }
        --p;  // no blank after the last byte of a line
    }
    len_ += size * 3 - 1;
    return *this;
}

Bytes kiss_unescape(ByteView data) {
    Bytes out;
    out.reserve(data.size());
    for (std::size_t i = 0; i < data.size(); ++i) {
        const std::uint8_t b = data[i];
        if (b != KISS_FESC || i + 1 == data.size()) {
            out.push_back(b);
            continue;
        }
        // FESC followed by anything but TFEND/TFESC keeps the FESC and drops the other byte.
        const std::uint8_t next = data[++i];
        out.push_back(next == KISS_TFEND ? KISS_FEND : KISS_FESC);
    }
    return out;
}

Bytes unwrap_kiss(ByteView data) {
    if (data.empty() || data.front() != KISS_FEND) return Bytes(data.begin(), data.end());
    std::size_t begin = 0, end = data.size();
    while (begin < end && data[begin] == KISS_FEND) ++begin;
    while (end > begin && data[end - 1] == KISS_FEND) --end;
    if (begin == end) return Bytes(data.begin(), data.end());
    // data[begin] is the command byte, whatever its value.
    return kiss_unescape(data.subspan(begin + 1, end - begin - 1));
}

constexpr std::size_t AX25_MIN_HEADER = 14;

std::string format_time(const std::tm& tm, std::string_view zone) {
    return fmt::format(FMT_COMPILE("{:04}-{:02}-{:02} {:02}:{:02}:{:02} {}"), tm.tm_year + 1900,
                       tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, zone);
}

std::time_t to_time_t(RxTime t) {
    // Floor to whole seconds: fractions are cut, also before 1970.
    return std::chrono::floor<std::chrono::seconds>(t).time_since_epoch().count();
}

bool is_strip_space(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r') || (c >= 0x1C && c <= 0x1F);
}

// AX.25 address: six characters, each byte shifted right by one.
std::string ax25_callsign(ByteView addr) {
    std::string call;
    for (std::uint8_t b : addr.first(6)) call.push_back(static_cast<char>(b >> 1));
    const auto first = std::find_if_not(call.begin(), call.end(), is_strip_space);
    const auto last = std::find_if_not(call.rbegin(), call.rend(), is_strip_space).base();
    return first < last ? std::string(first, last) : std::string{};
}

std::string describe_framing(ByteView raw, std::size_t n) {
    if (n >= AX25_MIN_HEADER) {
        const std::uint8_t ctrl = n > 14 ? raw[14] : 0;
        const std::uint8_t pid = n > 15 ? raw[15] : 0;
        return fmt::format(FMT_COMPILE("AX.25 (SRC={} DST={} CTRL=0x{:02X} PID=0x{:02X})"),
                           ax25_callsign(raw.subspan(7)), ax25_callsign(raw), ctrl, pid);
    }
    if (n > 0) {
        return fmt::format(FMT_COMPILE("Custom framing ({}B): {:02X} [PID=0x{:02X}]"), n,
                           fmt::join(raw.first(n), " "), raw[n - 1]);
    }
    return "Direct / No header (TL1.0 @ byte 0)";
}

std::string format_time_utc(RxTime t) {
    const std::time_t s = to_time_t(t);
    std::tm tm{};
    gmtime_r(&s, &tm);
    return format_time(tm, "UTC");
}

std::string format_time_local(RxTime t) {
    const std::time_t s = to_time_t(t);
    std::tm tm{};
    localtime_r(&s, &tm);
    return format_time(tm, "Local");
}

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
    w.dec(t.beacon_id) << "\n   • " << (en ? "Operating Mode" : "Modo de Operação") << ":     "
                       << t.mode_str << "\n   • "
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
    w.dec(t.uptime_sec) << " s ("
                        << std::string_view(hours, static_cast<std::size_t>(hours_end - hours))
                        << ' ' << (en ? "hours" : "horas") << ')';
    if (t.samples.empty()) return;

    w << "\n\n🔬 [" << (en ? "ATTITUDE SENSORS" : "SENSORES DE ATITUDE") << " - ";
    w.dec(t.samples.size())
        << ' ' << (en ? "SAMPLES" : "AMOSTRAS") << " (GSS Sun & ESS Earth)]:\n   # | "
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
        w << tr(lang, "   [-] Incomplete telemetry payload.",
                "   [-] Payload de telemetria incompleto.");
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

// 9999-12-31 23:59:59.999 UTC: the last instant that has a date.
constexpr std::uint64_t LAST_DATED_MS = 253402300799999ULL;
constexpr std::size_t TIMESTAMP_SIZE = 8;

// The millisecond count of a time-stamp chunk (command 0x09 and an 8-byte big-endian count),
// absent for any other chunk. Recorders KISS-escape the count, so a count holding C0 or DB is
// stored in more than 8 bytes.
std::optional<std::uint64_t> timestamp_count(ByteView chunk) {
    if (chunk.size() < 1 + TIMESTAMP_SIZE || chunk.front() != KSS_TIMESTAMP_CMD)
        return std::nullopt;
    ByteView payload = chunk.subspan(1);
    Bytes unescaped;
    if (payload.size() > TIMESTAMP_SIZE) {
        unescaped = kiss_unescape(payload);
        payload = unescaped;
    }
    if (payload.size() != TIMESTAMP_SIZE) return std::nullopt;
    std::uint64_t ms = 0;
    for (std::uint8_t b : payload) ms = ms << 8 | b;
    return ms;
}

const std::uint8_t* find_fend(const std::uint8_t* from, const std::uint8_t* end) {
    if (from == end) return end;  // an empty span may have no storage at all
    const void* p = std::memchr(from, KISS_FEND, static_cast<std::size_t>(end - from));
    return p ? static_cast<const std::uint8_t*>(p) : end;
}

bool has_signature(ByteView chunk) {
    return find_signature(chunk) != std::string_view::npos;
}

// Every FEND is a delimiter: the bytes between two consecutive FENDs form a chunk, so frames
// that share a FEND, and doubled FENDs, lose nothing.
std::vector<RecordedFrame> walk_kiss(ByteView content) {
    std::vector<RecordedFrame> frames;
    std::optional<RxTime> current_ts;
    const std::uint8_t* const end = content.data() + content.size();
    const std::uint8_t* open = find_fend(content.data(), end);
    while (open != end) {
        const std::uint8_t* close = find_fend(open + 1, end);
        if (close == end) break;  // bytes after the last FEND are not a frame
        const ByteView chunk(open + 1, close);
        open = close;
        if (chunk.empty()) continue;
        if (const auto count = timestamp_count(chunk)) {
            // A count without a date is ignored; the time stamp in force stays.
            if (*count <= LAST_DATED_MS) {
                current_ts = RxTime{std::chrono::milliseconds{static_cast<std::int64_t>(*count)}};
            }
            continue;
        }
        // The frame with both its FENDs, as the decoder takes it.
        if (has_signature(chunk))
            frames.push_back({current_ts, ByteView(chunk.data() - 1, chunk.size() + 2)});
    }
    return frames;
}

std::vector<RecordedFrame> raw_scan(ByteView content) {
    std::vector<RecordedFrame> frames;
    for (std::size_t k = find_signature(content); k != std::string_view::npos;
         k = find_signature(content, k + RAW_SCAN_SKIP)) {
        const std::size_t start = k >= RAW_WINDOW_LEAD ? k - RAW_WINDOW_LEAD : 0;
        frames.push_back({std::nullopt, content.subspan(start, std::min(RAW_WINDOW_SIZE,
                                                                        content.size() - start))});
    }
    return frames;
}

}  // namespace

std::string rejection_message(std::string_view lang) {
    return std::string(
        tr(lang, "Frame rejected: length less than 5 bytes after KISS unwrap.",
           "Frame rejeitado: comprimento menor que 5 bytes após desempacotamento KISS."));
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

std::vector<RecordedFrame> extract_kss_frames(ByteView content) {
    auto frames = walk_kiss(content);
    if (frames.empty()) frames = raw_scan(content);
    return frames;
}

}  // namespace talvori::old
