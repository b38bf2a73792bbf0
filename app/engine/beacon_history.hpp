#pragma once
// The beacons the history page shows, from the station's archive file or from the network archive
// (a BeaconSource): the span of what is stored, the last pass, a range's plot buckets and its
// passes, each pass with the stations that heard it.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "archive_reader.hpp"
#include "export.hpp"
#include "stop_signal.hpp"

namespace talvori {

// What the history, the export and the pass list read: the network archive at network_url when it
// is given, else the archive file at archive_path.
struct BeaconSource {
    std::string archive_path;
    std::string network_url;
};

struct StationPass {
    Pass pass;
    std::vector<std::string> stations;  // in name order
};

class BeaconHistory {
  public:
    virtual ~BeaconHistory() = default;
    // Times of the first and last beacon, absent when there is none.
    virtual std::optional<TimeRange> beacon_span() = 0;
    virtual std::optional<Pass> last_pass() = 0;
    virtual std::vector<Bucket> decimate(TimeRange range, std::size_t columns) = 0;
    // Passes whose beacons lie in the range, oldest first.
    virtual std::vector<StationPass> passes(TimeRange range) = 0;
};

// Opens the archive file read-only (ArchiveError when it cannot), or connects to the network
// archive (PgError; a set stop ends any read at once with PgStopped, and no wait on
// the server lasts longer than timeout).
std::unique_ptr<BeaconHistory> open_beacon_history(
    const BeaconSource& source, const StopSignal* stop,
    std::chrono::milliseconds timeout = std::chrono::seconds(10));

// Writes the source's beacons of the range to out in format; returns how many. Throws the
// archive's failure.
std::int64_t export_from(const BeaconSource& source, TimeRange range, ExportFormat format,
                         std::FILE* out);

// The source's beacons of the range as the export writes them. Throws the archive's failure.
std::string export_text(const BeaconSource& source, TimeRange range, ExportFormat format);

// The passes of the range, oldest first. Throws the archive's failure.
std::vector<Pass> passes_from(const BeaconSource& source, TimeRange range);

// The reception times of the archive file's beacons in the range, oldest first; none when there
// is no archive file yet. Throws the archive's failure.
std::vector<std::int64_t> beacon_times(const std::string& archive_path, TimeRange range);

}  // namespace talvori
