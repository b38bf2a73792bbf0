/*
 * Turns archived beacon rows into CSV or JSON-lines text. BeaconExport formats each row into an
 * in-memory buffer and writes the buffer to the FILE once it grows past 64 KiB; finish writes the
 * rest and flushes. The CSV header is only buffered by the constructor. export_beacons feeds every
 * beacon of a range through one BeaconExport, without station names. Output errors throw
 * std::runtime_error carrying the system message.
 */
#include "export.hpp"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "time_text.hpp"

namespace talvori {
namespace {

constexpr std::uint8_t BEACON_TYPE_LEOP = 2;

std::string_view mode_of(const BeaconRow& b) {
    return b.beacon_type == BEACON_TYPE_LEOP ? "LEOP" : "DEFAULT";
}

void write_out(std::string& buf, std::FILE* out) {
    // The buffer is cleared only after a full write, so after a thrown error its contents are
    // still there.
    if (std::fwrite(buf.data(), 1, buf.size(), out) != buf.size())
        throw std::runtime_error(std::string("cannot write the export: ") + std::strerror(errno));
    buf.clear();
}

// Text in quotes, the quotes it holds doubled (CSV).
void append_quoted(std::string& buf, std::string_view text) {
    buf.push_back('"');
    for (const char c : text) {
        if (c == '"') buf.push_back('"');
        buf.push_back(c);
    }
    buf.push_back('"');
}

// A CSV field: quoted when it holds a separator, a quote or a line break, quotes doubled.
void append_csv_field(std::string& buf, std::string_view text) {
    // Text is copied as it is unless it contains a comma, a quote, CR or LF.
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        buf += text;
        return;
    }
    append_quoted(buf, text);
}

void append_json_string(std::string& buf, std::string_view text) {
    buf.push_back('"');
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            buf.push_back('\\');
            buf.push_back(c);
        } else if (static_cast<unsigned char>(c) < 0x20) {
            fmt::format_to(std::back_inserter(buf), "\\u{:04x}", static_cast<unsigned char>(c));
        } else {
            buf.push_back(c);
        }
    }
    buf.push_back('"');
}

}  // namespace

std::optional<ExportFormat> export_format_for(std::string_view file_name) {
    // Compares the end of the name with ext without regard to case; ext itself is lowercase. So
    // "LOG.CSV" is CSV, and a name shorter than ext never matches.
    const auto ends_with = [&](std::string_view ext) {
        if (file_name.size() < ext.size()) return false;
        const auto tail = file_name.substr(file_name.size() - ext.size());
        for (std::size_t i = 0; i < ext.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(tail[i])) != ext[i]) return false;
        return true;
    };
    if (ends_with(".csv")) return ExportFormat::csv;
    if (file_name == "-" || ends_with(".jsonl") || ends_with(".ndjson") || ends_with(".json"))
        return ExportFormat::json_lines;
    return std::nullopt;
}

std::string export_header() {
    return "time_utc,beacon_id,beacon_type,mode,bootcount,uptime_sec,battery_mv,rssi,cmd_heard,"
           "eps_mask,receptions";
}

BeaconExport::BeaconExport(ExportFormat format, std::FILE* out, bool with_stations)
    : format_(format), out_(out), with_stations_(with_stations) {
    // The header goes into the buffer only and reaches out with the first write.
    if (format_ == ExportFormat::csv)
        fmt::format_to(std::back_inserter(buf_), "{}{}\n", export_header(),
                       with_stations_ ? ",stations" : "");
}

void BeaconExport::add(const BeaconRow& b, std::span<const std::string> stations) {
    const std::string time = format_time_iso_utc(RxTime(std::chrono::milliseconds(b.time_ms)));
    if (format_ == ExportFormat::csv) {
        fmt::format_to(std::back_inserter(buf_), "{},{},{},{},{},{},{},{},{},{},{}", time,
                       b.beacon_id, b.beacon_type, mode_of(b), b.bootcount, b.uptime_sec,
                       b.battery_mv, b.rssi, b.cmd_heard, b.eps_mask, b.receptions);
        if (with_stations_) {
            // The names joined by ";", each quoted the CSV way when it holds a ";" itself.
            std::string names;
            for (const std::string& s : stations) {
                if (!names.empty()) names += ';';
                if (s.find_first_of(";\"\r\n") == std::string::npos)
                    names += s;
                else
                    append_quoted(names, s);
            }
            buf_.push_back(',');
            append_csv_field(buf_, names);
        }
        buf_.push_back('\n');
    } else {
        fmt::format_to(std::back_inserter(buf_),
                       R"({{"time_utc":"{}","beacon_id":{},"beacon_type":{},"mode":"{}",)"
                       R"("bootcount":{},"uptime_sec":{},"battery_mv":{},"rssi":{},)"
                       R"("cmd_heard":{},"eps_mask":{},"receptions":{})",
                       time, b.beacon_id, b.beacon_type, mode_of(b), b.bootcount, b.uptime_sec,
                       b.battery_mv, b.rssi, b.cmd_heard, b.eps_mask, b.receptions);
        if (with_stations_) {
            buf_ += R"(,"stations":[)";
            for (std::size_t i = 0; i < stations.size(); ++i) {
                if (i > 0) buf_.push_back(',');
                append_json_string(buf_, stations[i]);
            }
            buf_.push_back(']');
        }
        buf_ += "}\n";
    }
    ++rows_;
    // Rows collect in buf_ until it passes 64 KiB, so writes stay large.
    if (buf_.size() > 64 * 1024) write_out(buf_, out_);
}

std::int64_t BeaconExport::finish() {
    write_out(buf_, out_);
    // A failed flush is reported in the same way as a failed write. rows_ counts every row passed
    // to add.
    if (std::fflush(out_) != 0)
        throw std::runtime_error(std::string("cannot write the export: ") + std::strerror(errno));
    return rows_;
}

std::int64_t export_beacons(ArchiveReader& archive, TimeRange range, ExportFormat format,
                            std::FILE* out) {
    BeaconExport writer(format, out);
    archive.for_each_beacon(range, [&](const BeaconRow& b) { writer.add(b); });
    return writer.finish();
}

}  // namespace talvori
