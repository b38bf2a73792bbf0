#pragma once
// The alarm webhook: a thread that POSTs each queued alarm transition, oldest first, to one URL
// as JSON. A transition leaves the archive's queue only when the receiver answered 2xx; any
// other answer, or none, keeps it and the next attempt waits with back-off. A stop ends a
// running request within milliseconds; what it carried stays queued.
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "alarm_log.hpp"
#include "backoff.hpp"
#include "http_connection.hpp"

namespace talvori {

struct AlarmWebhookStatus {
    std::int64_t sent = 0;     // by this run
    std::int64_t pending = 0;  // in the queue after the last attempt
    std::string last_error;    // of the last failed attempt, empty after a success
};

class AlarmWebhook {
  public:
    // The JSON body of a transition.
    using Body = std::function<std::string(const AlarmRecord&)>;

    AlarmWebhook(std::filesystem::path archive, std::string url, Body body,
                 MsClock clock = system_now_ms, HttpTimeouts timeouts = {});
    ~AlarmWebhook();
    AlarmWebhook(const AlarmWebhook&) = delete;
    AlarmWebhook& operator=(const AlarmWebhook&) = delete;

    // Something was queued, or the clock moved: look at the queue now.
    void wake();
    AlarmWebhookStatus status() const;
    // Waits until a pass over the queue ended with nothing pending that is due; false after the
    // deadline.
    bool wait_settled(std::chrono::milliseconds deadline);

  private:
    void run(const std::stop_token& stop);
    // Sends what is due; the time of the next attempt, or nullopt when nothing is pending.
    std::optional<std::int64_t> send_due(AlarmLog& log);

    std::filesystem::path archive_;
    std::string url_;
    Body body_;
    MsClock clock_;
    HttpConnection http_;
    Backoff backoff_;
    mutable std::mutex mutex_;
    std::condition_variable_any changed_;
    bool woken_ = true;
    bool settled_ = false;
    AlarmWebhookStatus status_;
    std::jthread thread_;  // last: stops before the members it uses go
};

}  // namespace talvori
