#pragma once
// Forwarding to the SatNOGS DB: the one door the window and the terminal use. It owns the
// sending thread, which works through the archive's outbox and waits between passes for the
// next attempt's time, a wake (a frame was queued) or the stop; a stop also ends a running
// request within milliseconds. Status is a snapshot, safe to read from any thread.
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "backoff.hpp"
#include "http_connection.hpp"
#include "outbox.hpp"
#include "sids_request.hpp"

namespace talvori {

// One request's time-out: a finite number of seconds from one millisecond to an hour, or the
// default of 60 s.
inline constexpr double DEFAULT_SIDS_TIMEOUT_S = 60.0;
std::chrono::milliseconds sids_request_timeout(double seconds);

struct SidsConfig {
    std::string url = std::string(DEFAULT_SIDS_URL);
    SidsStation station{};
    HttpTimeouts timeouts{.total = sids_request_timeout(DEFAULT_SIDS_TIMEOUT_S)};
};

// Why forwarding cannot start with these settings.
enum class SidsRefusal { no_norad_id, no_url };
std::optional<SidsRefusal> sids_refusal(const SidsConfig& config);

struct SidsStatus {
    bool running = false;
    OutboxCounts counts;
    std::string last_error;  // of the last failed attempt, empty when none failed
};

class SidsClient;

class SidsForwarder {
  public:
    SidsForwarder(std::filesystem::path archive, MsClock clock = system_now_ms);
    ~SidsForwarder();
    SidsForwarder(const SidsForwarder&) = delete;
    SidsForwarder& operator=(const SidsForwarder&) = delete;

    // Starts the sending thread (a running one is stopped first); does nothing and returns why
    // when the settings cannot work. Throws ArchiveError when the archive cannot be opened.
    std::optional<SidsRefusal> start(const SidsConfig& config);
    // Ends the thread; a request on the way is dropped and stays pending.
    void stop();
    // Something was queued, or the clock moved: look at the outbox now.
    void wake();
    // Failed entries go back to pending, due now.
    void retry_failed();

    SidsStatus status() const;
    // Waits until nothing is pending: everything sent, or failed for good. False after the
    // deadline, or when the thread is not running.
    bool wait_settled(std::chrono::milliseconds deadline);

  private:
    void run(const std::stop_token& stop);

    const std::filesystem::path archive_;
    const MsClock clock_;
    std::unique_ptr<SidsClient> client_;
    mutable std::mutex mutex_;
    std::condition_variable_any changed_;
    bool woken_ = false;
    bool in_pass_ = false;  // the counts may be out of date
    bool retry_asked_ = false;
    SidsStatus status_;
    std::jthread thread_;
};

}  // namespace talvori
