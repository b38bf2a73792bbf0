#pragma once
// The station's sync with the network archive: the archive's outbox with destination "network"
// is sent in batches (PgClient), an entry leaves the queue only after the server's commit
// (mark_sent). The station never waits for the network: its own archive is written as always,
// and the sync catches up whenever the server is reachable, oldest reception first.
//
// PgForwarder is the one door for the window and the command line: start, stop (within
// milliseconds: every wait polls the stop signal), a wake-up when new receptions were queued,
// and a snapshot of the state.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "outbox.hpp"
#include "pg_client.hpp"
#include "pg_connection.hpp"

namespace talvori {

inline constexpr const char* PG_DESTINATION = "network";

struct PgConfig {
    std::string url;                     // libpq URL of the network archive
    std::filesystem::path archive_path;  // the station's own archive, whose outbox is sent
    std::size_t batch_size = 5000;       // receptions a transaction
    std::chrono::milliseconds timeout = std::chrono::seconds(30);       // one call to the server
    std::chrono::milliseconds idle_poll = std::chrono::seconds(1);      // looking for new entries
    std::chrono::milliseconds retry_first = std::chrono::seconds(1);    // back-off after a failure,
    std::chrono::milliseconds retry_longest = std::chrono::minutes(1);  // doubling up to this
    // UTC milliseconds since the epoch; injected by the tests.
    std::function<std::int64_t()> now_ms = [] {
        using namespace std::chrono;
        return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    };
};

// One batch at a time on the calling thread; the worker and the one-shot drain both use it.
class PgSender {
  public:
    PgSender(const PgConfig& options, const StopSignal* stop);
    ~PgSender();

    // Sends the oldest due batch and marks it sent after the commit; returns how many entries it
    // sent (0: none due). Throws PgError (the connection is then made again next time; the
    // reason is kept in the outbox with the batch, which stays due) or ArchiveError.
    std::size_t send_batch();
    std::int64_t pending() { return outbox_.pending(); }

  private:
    void note_failure(std::string_view reason);

    const PgConfig& options_;
    const StopSignal* stop_;
    Outbox outbox_;
    std::unique_ptr<PgConnection> db_;
    std::unique_ptr<PgClient> uploader_;
};

// Sends everything pending, then returns how many receptions it sent. A deadlock or
// serialization failure is tried again; any other failure throws with its reason.
std::int64_t drain_pg_outbox(const PgConfig& options, const StopSignal* stop = nullptr);

struct PgStatus {
    bool running = false;
    bool connected = false;                    // the last call to the server worked
    std::optional<std::int64_t> last_sync_ms;  // the last commit of a batch, UTC ms
    std::int64_t pending = 0;  // entries waiting in the outbox, known with or without the server
    std::int64_t sent = 0;     // receptions sent since start
    std::string last_error;    // the last failure's reason; empty after a success
};

class PgForwarder {
  public:
    explicit PgForwarder(PgConfig options);
    ~PgForwarder();  // stops
    PgForwarder(const PgForwarder&) = delete;
    PgForwarder& operator=(const PgForwarder&) = delete;

    void start();
    // Ends the worker within milliseconds: a batch in flight is rolled back by the server and
    // stays queued.
    void stop();
    // New receptions were queued: look now instead of at the next poll.
    void wake();
    PgStatus state() const;

  private:
    void run();
    void pause(std::chrono::milliseconds how_long);
    void update(const std::function<void(PgStatus&)>& change);

    PgConfig options_;
    StopSignal stop_;
    mutable std::mutex mutex_;
    std::condition_variable woken_;
    bool wake_ = false;
    PgStatus state_;
    std::jthread worker_;
};

}  // namespace talvori
