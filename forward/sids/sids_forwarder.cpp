/*
 * Runs forwarding on a jthread. start checks the settings, opens the outbox once so that a bad
 * archive reaches the caller and the counts start filled in, then builds the SidsClient and
 * launches run. Each pass in run, under mutex_, clears woken_, sets in_pass_ and takes
 * retry_asked_; outside the lock a SidsSender retries failed entries and sends what is due; then
 * it publishes the counts and the error, notifies, and sleeps until the next due time (at most
 * LONGEST_NAP), a wake or the stop. wake, retry_failed and wait_settled reach the loop only
 * through mutex_ and changed_.
 */
#include "sids_forwarder.hpp"

#include <algorithm>
#include <cmath>

#include "sids_client.hpp"
#include "sids_sender.hpp"

namespace talvori {
namespace {

// The longest real wait between passes: an injected clock that moves without a wake is still
// looked at now and then.
constexpr std::chrono::milliseconds LONGEST_NAP{1000};

}  // namespace

std::chrono::milliseconds sids_request_timeout(double seconds) {
    return request_timeout(seconds, DEFAULT_SIDS_TIMEOUT_S);
}

std::optional<SidsRefusal> sids_refusal(const SidsConfig& config) {
    // The NORAD id is tested first, so settings that lack both report no_norad_id.
    if (config.station.norad_id == 0) return SidsRefusal::no_norad_id;
    if (config.url.empty()) return SidsRefusal::no_url;
    return std::nullopt;
}

SidsForwarder::SidsForwarder(std::filesystem::path archive, MsClock clock)
    : archive_(std::move(archive)), clock_(std::move(clock)) {}

SidsForwarder::~SidsForwarder() {
    stop();
}

std::optional<SidsRefusal> SidsForwarder::start(const SidsConfig& config) {
    // Stopping first means client_ is never replaced while an earlier thread still uses it.
    stop();
    if (const auto refusal = sids_refusal(config)) return refusal;
    // Opening it here reports a bad archive to the caller, not to the thread.
    status_.counts = Outbox(archive_, std::string(SIDS_DESTINATION)).counts();
    client_ = std::make_unique<SidsClient>(config.url, config.station, config.timeouts);
    {
        std::lock_guard lock(mutex_);
        status_.running = true;
        status_.last_error.clear();
    }
    thread_ = std::jthread([this](const std::stop_token& stop) { run(stop); });
    return std::nullopt;
}

void SidsForwarder::stop() {
    if (!thread_.joinable()) return;
    thread_.request_stop();  // wakes the wait between passes
    client_->stop();         // ends a request on the way
    // The join comes before the reset, because run holds a reference to *client_ until it returns.
    thread_.join();
    client_.reset();
    std::lock_guard lock(mutex_);
    status_.running = false;
}

void SidsForwarder::wake() {
    {
        std::lock_guard lock(mutex_);
        woken_ = true;
    }
    changed_.notify_all();
}

void SidsForwarder::retry_failed() {
    {
        std::lock_guard lock(mutex_);
        retry_asked_ = true;
        woken_ = true;
    }
    changed_.notify_all();
}

SidsStatus SidsForwarder::status() const {
    std::lock_guard lock(mutex_);
    return status_;
}

// Settled needs no pass running and no wake since the last one began, so the pending count comes
// from a pass that saw everything queued before the call.
bool SidsForwarder::wait_settled(std::chrono::milliseconds deadline) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, deadline, [&] {
        return !status_.running || (status_.counts.pending == 0 && !woken_ && !in_pass_);
    }) && status_.running;
}

void SidsForwarder::run(const std::stop_token& stop) {
    SidsSender worker(archive_, *client_, clock_);
    while (!stop.stop_requested()) {
        bool retry = false;
        {
            std::lock_guard lock(mutex_);
            // Cleared before the pass, so a wake that arrives during it ends the following nap at
            // once.
            woken_ = false;
            in_pass_ = true;
            // Takes and clears the request in one step; a retry asked during this pass stays set
            // for the next one.
            std::swap(retry, retry_asked_);
        }
        std::optional<std::int64_t> next;
        std::optional<OutboxCounts> counts;
        std::string archive_error;
        try {
            if (retry) worker.retry_failed();
            next = worker.run_due();
            counts = worker.counts();
        } catch (const ArchiveError& e) {
            // A locked or full archive: keep the reason and try again after a nap.
            archive_error = e.what();
            // An archive error still schedules a pass one LONGEST_NAP later, so the loop keeps
            // trying.
            next = clock_() + LONGEST_NAP.count();
        }
        std::unique_lock lock(mutex_);
        in_pass_ = false;
        if (counts) status_.counts = *counts;
        // An archive error takes precedence over the sender's; when neither side failed,
        // last_error keeps its old text, and only start clears it.
        if (!archive_error.empty()) {
            status_.last_error = archive_error;
        } else if (!worker.last_error().empty()) {
            status_.last_error = worker.last_error();
        }
        changed_.notify_all();
        // Next due 250 ms from now gives a 250 ms nap, a past due time gives 0, five minutes away
        // gives 1000 ms, and nothing due gives 1000 ms.
        const auto nap = next ? std::clamp(std::chrono::milliseconds(*next - clock_()),
                                           std::chrono::milliseconds(0), LONGEST_NAP)
                              : LONGEST_NAP;
        // This wait_for overload also returns once a stop is requested through the token, so
        // request_stop in stop() ends the nap.
        changed_.wait_for(lock, stop, nap, [&] { return woken_; });
    }
}

}  // namespace talvori
