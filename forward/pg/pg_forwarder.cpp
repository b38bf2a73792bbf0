/*
 * Runs the station's sync: PgSender opens a connection and a PgClient when it has none, takes the
 * oldest due batch from the outbox, uploads it and marks it sent only after upload has committed.
 * On a PgError it drops both, so the next call connects again, and stores the reason on the due
 * entries. drain_pg_outbox repeats it until nothing is due; PgForwarder repeats it on a worker
 * thread, publishing a PgStatus under its mutex and sleeping between rounds, with retry_delay's
 * back-off after failures.
 */
#include "pg_forwarder.hpp"

#include <random>

namespace talvori {
namespace {

// Doubling back-off with jitter: half the delay fixed, half random, so stations that lost the
// server together do not come back together.
std::chrono::milliseconds retry_delay(const PgConfig& o, int failures) {
    auto delay = o.retry_first;
    // With 1 s first and 60 s longest, the fourth failure doubles three times to 8000 ms and
    // returns 4000 to 8000 ms; the loop stops at the cap, so a long run of failures cannot
    // overflow.
    for (int i = 1; i < failures && delay < o.retry_longest; ++i) delay *= 2;
    delay = std::min(delay, o.retry_longest);
    // Each thread has its own generator, seeded once, so no lock is needed.
    thread_local std::minstd_rand random{std::random_device{}()};
    const auto half = delay.count() / 2;
    return std::chrono::milliseconds(half +
                                     std::uniform_int_distribution<std::int64_t>(0, half)(random));
}

}  // namespace

PgSender::PgSender(const PgConfig& options, const StopSignal* stop)
    : options_(options), stop_(stop), outbox_(options.archive_path, PG_DESTINATION) {}

PgSender::~PgSender() = default;

std::size_t PgSender::send_batch() {
    try {
        // The client is made with the connection because its constructor checks the schema and
        // makes the staging tables on that connection.
        if (!db_) {
            db_ = std::make_unique<PgConnection>(options_.url, stop_, options_.timeout);
            uploader_ = std::make_unique<PgClient>(*db_);
        }
        const std::vector<OutboxEntry> batch = outbox_.due(options_.now_ms(), options_.batch_size);
        if (batch.empty()) return 0;
        uploader_->upload(batch);
        std::vector<std::int64_t> ids;
        ids.reserve(batch.size());
        for (const OutboxEntry& e : batch) ids.push_back(e.reception_id);
        // If marking fails after the commit, the batch is sent again later and the archive's
        // unique keys keep it from being stored twice.
        outbox_.mark_sent(ids);
        return batch.size();
    } catch (const PgError& e) {
        // The client goes first: it holds a reference to the connection.
        uploader_.reset();
        db_.reset();
        // A stop is not a failure and leaves no reason on the entries.
        if (dynamic_cast<const PgStopped*>(&e) == nullptr) note_failure(e.what());
        throw;
    }
}

void PgSender::note_failure(std::string_view reason) {
    // The reason stays with the entries that could not go, which stay due.
    const std::int64_t now = options_.now_ms();
    std::vector<std::int64_t> ids;
    for (const OutboxEntry& e : outbox_.due(now, options_.batch_size))
        ids.push_back(e.reception_id);
    outbox_.mark_retry(ids, now, reason);
}

std::int64_t drain_pg_outbox(const PgConfig& options, const StopSignal* stop) {
    PgSender syncer(options, stop);
    std::int64_t sent = 0;
    // retries counts transient failures in a row and restarts after each batch sent, so the sixth
    // in a row throws.
    for (int retries = 0;;) {
        try {
            const std::size_t n = syncer.send_batch();
            if (n == 0) return sent;
            sent += static_cast<std::int64_t>(n);
            retries = 0;
        } catch (const PgError& e) {
            if (!e.transient() || ++retries > 5) throw;
        }
    }
}

PgForwarder::PgForwarder(PgConfig options) : options_(std::move(options)) {}

PgForwarder::~PgForwarder() {
    stop();
}

void PgForwarder::start() {
    if (worker_.joinable()) return;
    // Clearing the signal lets a start after stop() run instead of ending at once.
    stop_.clear();
    update([](PgStatus& s) {
        s = PgStatus();
        s.running = true;
    });
    worker_ = std::jthread([this] { run(); });
}

void PgForwarder::stop() {
    if (!worker_.joinable()) return;
    // The same signal ends a poll in PgConnection::wait, so a call waiting on the server returns
    // within milliseconds.
    stop_.set();
    woken_.notify_all();
    worker_.join();
    worker_ = {};
    update([](PgStatus& s) {
        s.running = false;
        s.connected = false;
    });
}

void PgForwarder::wake() {
    {
        const std::lock_guard lock(mutex_);
        // wake_ is set under the mutex that pause checks it under, so a wake between the check and
        // the wait is not lost.
        wake_ = true;
    }
    woken_.notify_all();
}

PgStatus PgForwarder::state() const {
    const std::lock_guard lock(mutex_);
    return state_;
}

void PgForwarder::update(const std::function<void(PgStatus&)>& change) {
    const std::lock_guard lock(mutex_);
    change(state_);
}

void PgForwarder::pause(std::chrono::milliseconds how_long) {
    std::unique_lock lock(mutex_);
    woken_.wait_for(lock, how_long, [this] { return wake_ || stop_.is_set(); });
    // Cleared after a wake or a time-out alike, so one wake() ends one pause.
    wake_ = false;
}

void PgForwarder::run() {
    // The sender lives across rounds and keeps its connection; it drops the connection itself
    // after a failure.
    std::optional<PgSender> syncer;
    for (int failures = 0; !stop_.is_set();) {
        std::size_t sent = 0;
        std::string error;
        try {
            if (!syncer) syncer.emplace(options_, &stop_);
            // The station's own count, read before the call to the server (which may wait its
            // whole time-out): it shows whether or not the server answers.
            const std::int64_t pending = syncer->pending();
            update([&](PgStatus& s) { s.pending = pending; });
            sent = syncer->send_batch();
        } catch (const PgStopped&) {
            break;
        } catch (const std::exception& e) {
            // Any other failure, such as one from the outbox, becomes last_error and the loop goes
            // on after the back-off.
            error = e.what();
        }
        const std::int64_t now = options_.now_ms();
        // With a 1 s first delay, the third failure in a row pauses 2000 to 4000 ms; a success
        // resets the count to 0.
        failures = error.empty() ? 0 : failures + 1;
        update([&](PgStatus& s) {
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
