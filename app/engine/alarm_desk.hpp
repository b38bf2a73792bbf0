#pragma once
// What a front-end's alarm page needs of the engine beside the monitor itself: who the operator
// is, and the history of transitions, from the monitor's memory or from the archive (read on a
// thread of its own, so a long history never holds up the window).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "alarm_log.hpp"
#include "alarm_monitor.hpp"
#include "alarm_text.hpp"
#include "latest_request_worker.hpp"
#include "settings.hpp"

namespace talvori {

// The name an acknowledgement or a shelving is stamped with: the station's callsign, else its
// name, else the user the program runs as.
std::string alarm_operator(const Settings& settings);

// The monitor's remembered transitions that the filter lets through, newest first, at most limit.
std::vector<AlarmRecord> alarm_history(const AlarmMonitor& monitor, const AlarmFilter& filter,
                                       std::size_t limit);

struct AlarmHistoryRequest {
    std::filesystem::path archive{};
    AlarmFilter filter{};
    std::size_t limit = 0;
    std::uint64_t generation = 0;
};

struct AlarmHistoryResult {
    std::vector<AlarmRecord> records{};  // newest first
    std::string error{};                 // the archive's failure, empty when it answered
    std::uint64_t generation = 0;
};

// The archive's transitions of a request (a failure in error).
AlarmHistoryResult load_alarm_history(const AlarmHistoryRequest& request);

// Reads the archive's transitions on a thread of its own; the newest request wins, and each
// result is handed to the caller on the loader's thread.
class AlarmHistoryLoader final
    : public LatestRequestWorker<AlarmHistoryRequest, AlarmHistoryResult> {
  public:
    explicit AlarmHistoryLoader(Done done)
        : LatestRequestWorker([](const AlarmHistoryRequest& request,
                                 const StopSignal&) { return load_alarm_history(request); },
                              std::move(done)) {}
};

}  // namespace talvori
