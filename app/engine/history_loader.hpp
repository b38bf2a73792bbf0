#pragma once
// Loads what the history page shows from the station's archive or the network archive on a
// thread of its own: the chosen range resolved to times, its min/max buckets and its passes with
// their stations. The newest request wins; each result is handed to the loader's caller on the
// loader's thread.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "beacon_history.hpp"
#include "history_judge.hpp"
#include "latest_request_worker.hpp"
#include "stop_signal.hpp"

namespace talvori {

// In the order of the page's range menu.
enum class HistoryChoice { last_pass, last_24_hours, last_7_days, everything, custom };

struct HistoryRequest {
    BeaconSource source;
    HistoryChoice choice = HistoryChoice::last_pass;
    TimeRange custom{0, 0};  // the custom choice's range
    std::size_t columns = 1;
    bool with_passes = true;     // false keeps the pass list as it is (zoom, pan, a chosen pass)
    std::optional<PassSky> sky;  // the passes are judged by it; none: they are not
    std::int64_t now_ms = 0;
    std::uint64_t generation = 0;
};

struct HistoryResult {
    bool no_archive = false;     // the local archive's file does not exist
    std::string error;           // the archive's failure, empty when it answered
    bool network_error = false;  // the error is the network archive's
    TimeRange shown{0, 0};
    std::vector<Bucket> buckets;
    std::optional<std::vector<StationPass>> passes;
    JudgedHistory judged;  // the passes beside their predictions, when the request had a sky
    std::int64_t beacons = 0;
    std::uint64_t generation = 0;
};

// A view this short or shorter widens to it, around its middle.
inline constexpr std::int64_t MIN_HISTORY_VIEW_MS = 30 * 1000;

// The view of a pass: the pass with a small margin on each side (a twentieth of its length, at
// least 5 s), so its beacons fill the plot.
TimeRange pass_view(const Pass& pass);

// What a request shows; reads the archive on the calling thread. A set stop ends a read of the
// network archive at once.
HistoryResult load_history(const HistoryRequest& request, const StopSignal* stop = nullptr);

// Loads on a thread of its own, the newest request winning; dropping it ends a read of the
// network archive at once, a local one first finishes.
class HistoryLoader final : public LatestRequestWorker<HistoryRequest, HistoryResult> {
  public:
    explicit HistoryLoader(Done done)
        : LatestRequestWorker([](const HistoryRequest& request,
                                 const StopSignal& stop) { return load_history(request, &stop); },
                              std::move(done)) {}
};

}  // namespace talvori
