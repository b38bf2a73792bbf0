#pragma once
// The upload queue of one destination ("sids", "network"): one row per (reception, destination)
// in the archive file. An entry leaves the pending state only when its sender says it was
// accepted (mark_sent) or refused for good (mark_failed); a retry never queues twice.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bytes.hpp"
#include "frame_decoder.hpp"
#include "sqlite.hpp"

namespace talvori {

enum class OutboxState { pending = 0, sent = 1, failed = 2 };

struct OutboxEntry {
    std::int64_t reception_id = 0;
    std::int64_t received_ms = 0;  // reception instant, UTC milliseconds since the epoch
    int time_origin = 0;           // the archive's TimeOrigin as an int (recorded/live/manual)
    std::string station;
    std::string source;  // source label ("AGWPE", "KISS", the recording's label ...)
    Bytes raw;           // the frame exactly as received
    int attempts = 0;
    std::string last_error;
};

// A stored reception as enqueue_range offers it to its rule.
struct RangeReception {
    std::int64_t id = 0;
    TimeOrigin time_origin = TimeOrigin::manual;
    ByteView raw;
};

struct OutboxCounts {
    std::int64_t pending = 0, sent = 0, failed = 0;
};

class Outbox {
  public:
    // Opens its own connection to the archive file (one connection per thread); creates or
    // migrates the schema like Archive does.
    Outbox(const std::filesystem::path& archive_path, std::string destination);
    ~Outbox();
    Outbox(const Outbox&) = delete;
    Outbox& operator=(const Outbox&) = delete;

    // Queues receptions once per destination, due at now_ms, in one statement (INSERT OR IGNORE
    // ... SELECT); returns how many were newly queued.
    std::int64_t enqueue(std::span<const std::int64_t> reception_ids, std::int64_t now_ms);
    // Queues once each reception received from from_ms to to_ms (both included, UTC
    // milliseconds) that admits accepts; returns how many were newly queued.
    std::int64_t enqueue_range(std::int64_t from_ms, std::int64_t to_ms,
                               const std::function<bool(const RangeReception&)>& admits,
                               std::int64_t now_ms);
    // Queues once each stored reception that this destination's outbox does not hold yet (stored
    // by this run or before it) and that admits accepts; returns how many were newly queued.
    std::int64_t enqueue_backlog(const std::function<bool(const RangeReception&)>& admits,
                                 std::int64_t now_ms);
    // Pending entries whose next attempt is due (next_attempt_ms <= now_ms), oldest reception
    // first (received_ms, then reception_id), at most limit.
    std::vector<OutboxEntry> due(std::int64_t now_ms, std::size_t limit);
    // The earliest next attempt among pending entries, or nullopt when none is pending.
    std::optional<std::int64_t> next_attempt_ms();
    void mark_sent(std::span<const std::int64_t> reception_ids);  // one transaction
    void mark_retry(std::span<const std::int64_t> reception_ids, std::int64_t next_attempt_ms,
                    std::string_view error);                               // attempts += 1
    void mark_failed(std::int64_t reception_id, std::string_view reason);  // attempts += 1
    std::int64_t retry_failed(std::int64_t now_ms);
    // Pending entries due after latest_ms become due at latest_ms.
    void clamp_next_attempts(
        std::int64_t latest_ms);  // failed -> pending, due now; returns how many
    OutboxCounts counts();
    // The pending count alone: reads only the pending entries, however many were sent.
    std::int64_t pending();
    std::vector<OutboxEntry> failed_entries();  // with last_error as the reason

  private:
    // Queues the rows (id, time_origin, raw) of receptions that admits accepts.
    std::int64_t enqueue_admitted(Statement& receptions,
                                  const std::function<bool(const RangeReception&)>& admits,
                                  std::int64_t now_ms);

    struct Queries;
    std::string destination_;
    std::unique_ptr<Database> db_;
    std::unique_ptr<Queries> q_;
};

}  // namespace talvori
