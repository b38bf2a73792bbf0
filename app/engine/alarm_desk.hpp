#pragma once
// What a front-end's alarm page needs of the engine beside the monitor itself: who the operator
// is, and the history of transitions, from the monitor's memory or from the archive (read on a
// thread of its own, so a long history never holds up the window).
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "alarm_log.hpp"
#include "alarm_monitor.hpp"
#include "alarm_text.hpp"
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

// Reads the archive's transitions on a thread of its own; the newest request wins, and each
// result is handed to the caller on the loader's thread.
class AlarmHistoryLoader {
  public:
    using Done = std::function<void(AlarmHistoryResult)>;
    explicit AlarmHistoryLoader(Done done);
    ~AlarmHistoryLoader();
    AlarmHistoryLoader(const AlarmHistoryLoader&) = delete;
    AlarmHistoryLoader& operator=(const AlarmHistoryLoader&) = delete;

    // Replaces any request not yet taken up.
    void request(AlarmHistoryRequest request);

  private:
    void run(std::stop_token stop);

    Done done_;
    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::optional<AlarmHistoryRequest> pending_;
    std::jthread worker_;  // last: starts once the members above exist
};

}  // namespace talvori
