#pragma once
// The beacons the history page shows, from the station's archive file or from the network archive
// (a BeaconSource): the span of what is stored, the last pass, a range's plot buckets and its
// passes, each pass with the stations that heard it.
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "archive_commands.hpp"
#include "archive_reader.hpp"
#include "stop_signal.hpp"

namespace talvori {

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
// archive (NetworkError; a set stop ends any read at once with NetworkStopped, and no wait on
// the server lasts longer than timeout).
std::unique_ptr<BeaconHistory> open_beacon_history(
    const BeaconSource& source, const StopSignal* stop,
    std::chrono::milliseconds timeout = std::chrono::seconds(10));

}  // namespace talvori
