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

void append_row(fmt::memory_buffer& buf, const BeaconRow& b, ExportFormat format) {
    const std::string time = format_time_iso_utc(RxTime(std::chrono::milliseconds(b.time_ms)));
    if (format == ExportFormat::csv) {
        fmt::format_to(std::back_inserter(buf), "{},{},{},{},{},{},{},{},{},{},{}\n", time,
                       b.beacon_id, b.beacon_type, mode_of(b), b.bootcount, b.uptime_sec,
                       b.battery_mv, b.rssi, b.cmd_heard, b.eps_mask, b.receptions);
    } else {
        fmt::format_to(std::back_inserter(buf),
                       R"({{"time_utc":"{}","beacon_id":{},"beacon_type":{},"mode":"{}",)"
                       R"("bootcount":{},"uptime_sec":{},"battery_mv":{},"rssi":{},)"
                       R"("cmd_heard":{},"eps_mask":{},"receptions":{}}})"
                       "\n",
                       time, b.beacon_id, b.beacon_type, mode_of(b), b.bootcount, b.uptime_sec,
                       b.battery_mv, b.rssi, b.cmd_heard, b.eps_mask, b.receptions);
    }
}

void write_out(fmt::memory_buffer& buf, std::FILE* out) {
    if (std::fwrite(buf.data(), 1, buf.size(), out) != buf.size())
        throw std::runtime_error(std::string("cannot write the export: ") + std::strerror(errno));
    buf.clear();
}

}  // namespace

std::optional<ExportFormat> export_format_for(std::string_view file_name) {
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

std::int64_t export_beacons(ArchiveReader& archive, TimeRange range, ExportFormat format,
                            std::FILE* out) {
    fmt::memory_buffer buf;
    if (format == ExportFormat::csv)
        fmt::format_to(std::back_inserter(buf), "{}\n", export_header());
    std::int64_t rows = 0;
    archive.for_each_beacon(range, [&](const BeaconRow& b) {
        append_row(buf, b, format);
        ++rows;
        if (buf.size() > 64 * 1024) write_out(buf, out);
    });
    write_out(buf, out);
    if (std::fflush(out) != 0)
        throw std::runtime_error(std::string("cannot write the export: ") + std::strerror(errno));
    return rows;
}

}  // namespace talvori
