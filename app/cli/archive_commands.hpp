#pragma once
// The command line's archive commands: --export and --passes, reading the station's archive or
// the network archive. Each returns the process status: 0 done, 1 the archive or the output
// failed (one "[-]" line says why), 2 a wrong argument.
#include <optional>
#include <string>

#include "beacon_history.hpp"

namespace talvori {

// Writes the beacons from `from` to `to` (ISO 8601 UTC, empty: unbounded) as CSV or JSON lines,
// chosen by the file's extension; "-" is standard output, as JSON lines. From the network
// archive, each beacon also names the stations that heard it.
int run_export(const BeaconSource& source, const std::string& export_file, const std::string& from,
               const std::string& to);

// The range of --from and --to (ISO 8601 UTC, empty: unbounded; a bare date as the end is the
// whole day); nothing, after an "error:" line, when a time cannot be read.
std::optional<TimeRange> range_of(const std::string& from, const std::string& to);

// Prints the pass list of the range as a text table.
int run_passes(const BeaconSource& source, const std::string& from, const std::string& to);

}  // namespace talvori
