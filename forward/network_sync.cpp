/*
 * Moves stored receptions from an outbox to a server in batches. NetworkSyncer opens its
 * connection lazily, uploads the entries that are due, marks them sent, and drops the connection
 * after a network error so the next call reconnects. drain_network_outbox repeats that until
 * nothing is due. NetworkSync runs the same rounds on its own thread, publishing a state under a
 * mutex and pausing between rounds until a timer, wake() or stop().
 */
#include "network_sync.hpp"

#include <random>

namespace talvori {
namespace {

// Doubling back-off with jitter: half the delay fixed, half random, so stations that lost the
// server together do not come back together.
std::chrono::milliseconds retry_delay(const NetworkSyncOptions& o, int failures) {
    auto delay = o.retry_first;
    // Doubling stops once retry_longest is reached, so a long run of failures cannot overflow;
    // e.g. retry_first 1 s and 3 failures give 4 s, then a result between 2000 and 4000 ms.
    for (int i = 1; i < failures && delay < o.retry_longest; ++i) delay *= 2;
    delay = std::min(delay, o.retry_longest);
    thread_local std::minstd_rand random{std::random_device{}()};
    const auto half = delay.count() / 2;
    return std::chrono::milliseconds(half +
                                     std::uniform_int_distribution<std::int64_t>(0, half)(random));
}

}  // namespace

NetworkSyncer::NetworkSyncer(const NetworkSyncOptions& options, const StopSignal* stop)
    : options_(options), stop_(stop), outbox_(options.archive_path, NETWORK_DESTINATION) {}

NetworkSyncer::~NetworkSyncer() = default;

std::size_t NetworkSyncer::send_batch() {
    try {
        // Built on the first call and again after a failed batch reset it.
        if (!db_) {
            db_ = std::make_unique<PgConnection>(options_.url, stop_, options_.timeout);
            uploader_ = std::make_unique<NetworkUploader>(*db_);
        }
        const std::vector<OutboxEntry> batch = outbox_.due(options_.now_ms(), options_.batch_size);
        if (batch.empty()) return 0;
        uploader_->upload(batch);
        std::vector<std::int64_t> ids;
        ids.reserve(batch.size());
        for (const OutboxEntry& e : batch) ids.push_back(e.reception_id);
        // Marked only after upload returns; if it throws, the entries stay due and are sent again.
        outbox_.mark_sent(ids);
        return batch.size();
    } catch (const NetworkError&) {
        // Uploader first, since it was built on *db_.
        uploader_.reset();
        db_.reset();
        throw;
    }
}

std::int64_t drain_network_outbox(const NetworkSyncOptions& options, const StopSignal* stop) {
    NetworkSyncer syncer(options, stop);
    std::int64_t sent = 0;
    // retries counts consecutive failures: a success resets it, and a non-transient error or the
    // sixth transient one in a row propagates.
    for (int retries = 0;;) {
        try {
            const std::size_t n = syncer.send_batch();
            if (n == 0) return sent;
            sent += static_cast<std::int64_t>(n);
            retries = 0;
        } catch (const NetworkError& e) {
            if (!e.transient() || ++retries > 5) throw;
        }
    }
}

NetworkSync::NetworkSync(NetworkSyncOptions options) : options_(std::move(options)) {}

NetworkSync::~NetworkSync() {
    stop();
}

void NetworkSync::start() {
    // Does nothing while a worker runs; the state starts fresh for each new worker.
    if (worker_.joinable()) return;
    stop_.clear();
    update([](NetworkSyncState& s) {
        s = NetworkSyncState();
        s.running = true;
    });
    worker_ = std::jthread([this] { run(); });
}

void NetworkSync::stop() {
    if (!worker_.joinable()) return;
    // The signal is set before the notify so pause's predicate sees it and run leaves its loop
    // before join.
    stop_.set();
    woken_.notify_all();
    worker_.join();
    worker_ = {};
    update([](NetworkSyncState& s) {
        s.running = false;
        s.connected = false;
    });
}

void NetworkSync::wake() {
    {
        const std::lock_guard lock(mutex_);
        wake_ = true;
    }
    woken_.notify_all();
}

NetworkSyncState NetworkSync::state() const {
    const std::lock_guard lock(mutex_);
    return state_;
}

void NetworkSync::update(const std::function<void(NetworkSyncState&)>& change) {
    const std::lock_guard lock(mutex_);
    change(state_);
}

void NetworkSync::pause(std::chrono::milliseconds how_long) {
    std::unique_lock lock(mutex_);
    // A wake sent while no pause is waiting leaves wake_ set, so the next pause returns at once;
    // clearing it makes one wake give one early round.
    woken_.wait_for(lock, how_long, [this] { return wake_ || stop_.is_set(); });
    wake_ = false;
}

void NetworkSync::run() {
    std::optional<NetworkSyncer> syncer;
    for (int failures = 0; !stop_.is_set();) {
        std::size_t sent = 0;
        std::string error;
        try {
            // Kept across rounds; stays empty if construction threw, and is built again next
            // round.
            if (!syncer) syncer.emplace(options_, &stop_);
            // The station's own count, read before the call to the server (which may wait its
            // whole time-out): it shows whether or not the server answers.
            const std::int64_t pending = syncer->pending();
            update([&](NetworkSyncState& s) { s.pending = pending; });
            sent = syncer->send_batch();
        } catch (const NetworkStopped&) {
            break;
        } catch (const std::exception& e) {
            error = e.what();
        }
        const std::int64_t now = options_.now_ms();
        // Feeds retry_delay, so each failed round in a row waits longer.
        failures = error.empty() ? 0 : failures + 1;
        update([&](NetworkSyncState& s) {
            s.connected = error.empty();
            s.sent += static_cast<std::int64_t>(sent);
            if (sent > 0) s.last_sync_ms = now;
            s.last_error = error;
        });
        if (sent > 0) continue;  // a backlog drains batch after batch
        pause(error.empty() ? options_.idle_poll : retry_delay(options_, failures));
    }
}

}  // namespace talvori
