/*
 * Runs a background thread that POSTs the queued alarm transitions of the archive's AlarmLog to
 * one URL and reports progress in a status guarded by mutex_. The constructor starts the thread,
 * which loops in run. Each pass opens the log if it isn't open yet, lets send_due send one batch,
 * records the pending count, and then sleeps on changed_. The sleep ends on a wake, when the next
 * attempt is due, or after at most LONGEST_NAP. wake and wait_settled reach that loop through
 * woken_ and settled_, which are only touched under mutex_.
 */
#include "alarm_webhook.hpp"

#include <algorithm>

#include "sqlite.hpp"

namespace talvori {
namespace {

// The longest wait between two looks at the queue, whatever it holds.
constexpr std::chrono::milliseconds LONGEST_NAP{60000};
// Transitions sent in one pass over the queue.
constexpr std::size_t BATCH = 50;

}  // namespace

AlarmWebhook::AlarmWebhook(std::filesystem::path archive, std::string url, Body body, MsClock clock,
                           HttpTimeouts timeouts)
    : archive_(std::move(archive)),
      url_(std::move(url)),
      body_(std::move(body)),
      clock_(std::move(clock)),
      http_(timeouts, "talvori1_decoder alarm webhook", "application/json"),
      thread_([this](const std::stop_token& stop) { run(stop); }) {}

// http_.stop() ends a request in flight so the thread isn't held in post_form. request_stop wakes
// its wait on changed_, and the jthread joins when it is destroyed.
AlarmWebhook::~AlarmWebhook() {
    http_.stop();
    thread_.request_stop();
}

// Clearing settled_ means a wait_settled caller can't succeed on a pass that ended before this
// wake.
void AlarmWebhook::wake() {
    {
        std::lock_guard lock(mutex_);
        woken_ = true;
        settled_ = false;
    }
    changed_.notify_all();
}

AlarmWebhookStatus AlarmWebhook::status() const {
    std::lock_guard lock(mutex_);
    return status_;
}

// True only once a pass has ended settled and no wake is left unhandled: run clears woken_ as a
// pass starts and sets settled_ as it ends.
bool AlarmWebhook::wait_settled(std::chrono::milliseconds deadline) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, deadline, [&] { return settled_ && !woken_; });
}

// Stops at the first failure so later transitions never overtake it. On a stop it returns nullopt
// and the record stays queued.
std::optional<std::int64_t> AlarmWebhook::send_due(AlarmLog& log) {
    for (const AlarmRecord& r : log.webhook_due(clock_(), BATCH)) {
        const HttpResponse answer = http_.post_form(url_, body_(r));
        if (answer.stopped) return std::nullopt;
        if (answer.status >= 200 && answer.status < 300) {
            log.webhook_sent(r.id);
            backoff_.reset();
            std::lock_guard lock(mutex_);
            ++status_.sent;
            status_.last_error.clear();
            continue;
        }
        // Status 0 means no HTTP answer came, so the connection's own error text is reported.
        const std::string error =
            answer.status != 0 ? "HTTP " + std::to_string(answer.status) : answer.error;
        const auto wait =
            answer.retry_after
                ? std::chrono::duration_cast<std::chrono::milliseconds>(*answer.retry_after)
                : backoff_.next();
        // The later transitions wait for this one (see webhook_due).
        log.webhook_retry(r.id, clock_() + wait.count(), error);
        std::lock_guard lock(mutex_);
        status_.last_error = error;
        break;
    }
    return log.webhook_next_attempt_ms();
}

void AlarmWebhook::run(const std::stop_token& stop) {
    // Opened inside the try, so an archive that fails to open is tried again on the next pass
    // instead of ending the thread.
    std::optional<AlarmLog> log;
    while (!stop.stop_requested()) {
        {
            std::lock_guard lock(mutex_);
            woken_ = false;
        }
        std::optional<std::int64_t> next;
        std::int64_t pending = 0;
        std::string archive_error;
        try {
            if (!log) log.emplace(archive_);
            next = send_due(*log);
            pending = log->webhook_pending();
        } catch (const ArchiveError& e) {
            archive_error = e.what();
            next = clock_() + LONGEST_NAP.count();
        }
        std::unique_lock lock(mutex_);
        status_.pending = pending;
        if (!archive_error.empty()) status_.last_error = archive_error;
        // Settled when nothing is pending, or when the next attempt lies ahead. A time already due
        // keeps it false, and the nap clamps to zero so the loop goes round at once.
        settled_ = !next || *next > clock_();
        changed_.notify_all();
        const auto nap = next ? std::clamp(std::chrono::milliseconds(*next - clock_()),
                                           std::chrono::milliseconds(0), LONGEST_NAP)
                              : LONGEST_NAP;
        // Returns early on wake() or a stop. A wake that arrives during the pass is not lost,
        // because woken_ is checked before waiting.
        changed_.wait_for(lock, stop, nap, [&] { return woken_; });
    }
}

}  // namespace talvori
