#pragma once
// Export of archived beacons, one row per beacon with its decoded values and UTC ISO 8601 times:
// CSV with a header line, or JSON lines (one object a line, the same field names).
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "archive_reader.hpp"

namespace talvori {

enum class ExportFormat { csv, json_lines };

// ".csv" is CSV; ".jsonl", ".ndjson", ".json" and "-" (standard output) are JSON lines.
std::optional<ExportFormat> export_format_for(std::string_view file_name);

// The column names, in order: time_utc, beacon_id, beacon_type, mode, bootcount, uptime_sec,
// battery_mv, rssi, cmd_heard, eps_mask, receptions.
std::string export_header();

// Writes beacon rows to out, buffered, in one format. With stations, each row also names the
// stations that heard its beacon: a last column "stations", the names joined by ";" in CSV and
// an array of names in JSON lines. Throws std::runtime_error when out refuses a write.
class BeaconExport {
  public:
    BeaconExport(ExportFormat format, std::FILE* out, bool with_stations = false);
    void add(const BeaconRow& beacon, std::span<const std::string> stations = {});
    // Writes what is left; returns how many rows were written.
    std::int64_t finish();

  private:
    ExportFormat format_;
    std::FILE* out_;
    bool with_stations_;
    std::string buf_;
    std::int64_t rows_ = 0;
};

// Writes every beacon of the range to out; returns how many. Throws ArchiveError when the
// archive fails and std::runtime_error when out refuses a write.
std::int64_t export_beacons(ArchiveReader& archive, TimeRange range, ExportFormat format,
                            std::FILE* out);

}  // namespace talvori
