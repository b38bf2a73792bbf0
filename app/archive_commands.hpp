#pragma once
// The command line's archive commands: --export and --passes, reading the station's archive or
// the network archive. Each returns the process status: 0 done, 1 the archive or the output
// failed (one "[-]" line says why), 2 a wrong argument.
#include <cstdint>
#include <cstdio>
#include <string>

#include "archive_reader.hpp"
#include "export.hpp"

namespace talvori {

// What --export and --passes read: the network archive at network_url when it is given, else
// the archive file at archive_path.
struct BeaconSource {
    std::string archive_path;
    std::string network_url;
};

// Writes the source's beacons of the range to out in format; returns how many. Throws the
// archive's failure.
std::int64_t export_from(const BeaconSource& source, TimeRange range, ExportFormat format,
                         std::FILE* out);

// Writes the beacons from `from` to `to` (ISO 8601 UTC, empty: unbounded) as CSV or JSON lines,
// chosen by the file's extension; "-" is standard output, as JSON lines. From the network
// archive, each beacon also names the stations that heard it.
int run_export(const BeaconSource& source, const std::string& export_file, const std::string& from,
               const std::string& to);

// Prints the pass list of the range as a text table.
int run_passes(const BeaconSource& source, const std::string& from, const std::string& to);

}  // namespace talvori
