#pragma once
// The headless station: what the window would run from its settings file (archive, automatic
// log file, SatNOGS DB forwarding, network archive sync) with the live connection that the file
// names (AGWPE or KISS TCP), without a window. Status lines and one JSON line a frame go to
// standard output (the journal, under systemd). It listens until SIGTERM or SIGINT, then stops
// the station (the archive's last batch committed) and ends with status 0, or 1 when frames
// could not be stored.
#include <filesystem>

namespace talvori {

// config: the settings file; a missing one is written with the defaults, for the operator to
// edit. Returns the process status.
int run_headless_station(const std::filesystem::path& config);

}  // namespace talvori
