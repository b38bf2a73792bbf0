#pragma once
// The command line's archive commands: --export and --passes. Each returns the process status:
// 0 done, 1 the archive or the output failed (one "[-]" line says why), 2 a wrong argument.
#include <string>

namespace talvori {

// Writes the beacons from `from` to `to` (ISO 8601 UTC, empty: unbounded) as CSV or JSON lines,
// chosen by the file's extension; "-" is standard output, as JSON lines.
int run_export(const std::string& archive_path, const std::string& export_file,
               const std::string& from, const std::string& to);

// Prints the pass list of the range as a text table.
int run_passes(const std::string& archive_path, const std::string& from, const std::string& to);

}  // namespace talvori
