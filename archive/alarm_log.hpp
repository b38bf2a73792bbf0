#pragma once
// The archive's record of alarm transitions, and the alarm webhook's queue: a transition stored
// with the webhook on is queued in the same transaction, and leaves the queue only when the
// receiver accepted it (a 2xx), so nothing is lost while the network is down and nothing is sent
// twice. Opens its own connection (one connection per thread).
#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sqlite.hpp"

namespace talvori {

// One transition as stored; states and severities are the alarm layer's enumerations as ints.
struct AlarmRecord {
    std::int64_t id = 0;  // set by the log
    std::int64_t time_ms = 0;
    std::string rule{};
    int from_state = 0, to_state = 0;
    int severity = 0, highest = 0;
    std::int64_t raised_ms = 0;
    double value = 0, worst = 0;
    std::string operator_name{}, comment{}, detail{};
    bool notice = false;

    bool operator==(const AlarmRecord&) const = default;
};

// Which transitions to list: of one rule, of an alarm whose highest severity was one, to one
// state, in a time range (both ends included).
struct AlarmFilter {
    std::string rule{};  // empty: every rule
    int highest = -1;    // -1: any
    int to_state = -1;   // -1: any
    std::int64_t from_ms = 0;
    std::int64_t to_ms = std::numeric_limits<std::int64_t>::max();

    bool matches(const AlarmRecord& r) const;
};

// The transitions stored in the archive at path that the filter lets through, newest first, at
// most limit, read through a read-only connection of the caller's thread. None when the file, or
// its record of transitions, does not exist yet. Throws ArchiveError.
std::vector<AlarmRecord> read_alarm_transitions(const std::filesystem::path& path,
                                                const AlarmFilter& filter, std::size_t limit);

class AlarmLog {
  public:
    // Opens its own connection to the archive file; creates or migrates the schema.
    explicit AlarmLog(const std::filesystem::path& archive_path);
    ~AlarmLog();
    AlarmLog(const AlarmLog&) = delete;
    AlarmLog& operator=(const AlarmLog&) = delete;

    // Stores the transitions in one transaction, each queued for the webhook (due at now_ms)
    // when webhook is set.
    void store(std::span<const AlarmRecord> records, bool webhook, std::int64_t now_ms);
    // The transitions from from_ms to to_ms (both included), oldest first.
    std::vector<AlarmRecord> history(std::int64_t from_ms, std::int64_t to_ms);

    // The webhook's pending transitions, oldest first, at most limit, when the oldest is due by
    // now_ms (a transition that waits holds back the later ones: the receiver sees them in order).
    std::vector<AlarmRecord> webhook_due(std::int64_t now_ms, std::size_t limit);
    // When the oldest pending transition is due, nullopt when none is pending.
    std::optional<std::int64_t> webhook_next_attempt_ms();
    void webhook_sent(std::int64_t id);
    void webhook_retry(std::int64_t id, std::int64_t next_attempt_ms, std::string_view error);
    std::int64_t webhook_pending();

  private:
    struct Queries;
    std::unique_ptr<Database> db_;
    std::unique_ptr<Queries> q_;
};

}  // namespace talvori
