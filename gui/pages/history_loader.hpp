#pragma once
// Loads what the history page shows from the archive on a thread of its own: the chosen range
// resolved to times, its min/max buckets and its passes. The newest request wins; each result is
// handed back on the receiver's thread through its event queue.
#include <QObject>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "archive_reader.hpp"

namespace talvori {

// In the order of the page's range menu.
enum class HistoryChoice { last_pass, last_24_hours, last_7_days, everything, custom };

struct HistoryRequest {
    std::filesystem::path archive;
    HistoryChoice choice = HistoryChoice::last_pass;
    TimeRange custom{0, 0};  // the custom choice's range
    std::size_t columns = 1;
    bool with_passes = true;  // false keeps the pass list as it is (zoom, pan, a chosen pass)
    std::int64_t now_ms = 0;
    std::uint64_t generation = 0;
};

struct HistoryResult {
    bool no_archive = false;
    std::string error;  // the archive's failure, empty when it answered
    TimeRange shown{0, 0};
    std::vector<Bucket> buckets;
    std::optional<std::vector<Pass>> passes;
    std::int64_t beacons = 0;
    std::uint64_t generation = 0;
};

// A view this short or shorter widens to it, around its middle.
inline constexpr std::int64_t MIN_HISTORY_VIEW_MS = 2 * 60 * 1000;

// What a request shows; reads the archive on the calling thread.
HistoryResult load_history(const HistoryRequest& request);

class HistoryLoader {
  public:
    using Done = std::function<void(HistoryResult)>;
    // done runs on receiver's thread, through its event queue.
    HistoryLoader(QObject* receiver, Done done);
    ~HistoryLoader();  // stops the thread; a load under way finishes first
    HistoryLoader(const HistoryLoader&) = delete;
    HistoryLoader& operator=(const HistoryLoader&) = delete;

    // Replaces any request not yet taken up.
    void request(HistoryRequest request);

  private:
    void run(std::stop_token stop);

    QObject* receiver_;  // outlives the loader: the loader is one of its members
    Done done_;
    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::optional<HistoryRequest> pending_;
    std::jthread worker_;  // last: starts once the members above exist
};

}  // namespace talvori
