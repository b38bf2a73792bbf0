#pragma once
// The sending side of the SatNOGS DB outbox, one pass at a time: due entries go out oldest
// reception first; an entry is marked sent only after a 201 and failed for good after a refusal.
// A temporary failure (no answer, 408, 429, 5xx) is a failure of the link, not of the frame:
// nothing is sent until the back-off (or the server's Retry-After) has passed, so frames still
// arrive in the order they were received.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "backoff.hpp"
#include "outbox.hpp"
#include "sids_client.hpp"

namespace talvori {

// The outbox's destination name for the SatNOGS DB.
inline constexpr std::string_view SIDS_DESTINATION = "sids";

class SidsSender {
  public:
    SidsSender(const std::filesystem::path& archive, SidsClient& client, MsClock clock,
               std::uint64_t seed = std::random_device{}());

    // Sends what is due until nothing is, the link fails or the client is stopped. Returns when
    // to run again: the next attempt's time, or nullopt when nothing is pending.
    std::optional<std::int64_t> run_due();

    std::int64_t retry_failed() { return outbox_.retry_failed(clock_()); }
    OutboxCounts counts() { return outbox_.counts(); }
    const std::string& last_error() const { return last_error_; }

  private:
    Outbox outbox_;
    SidsClient& client_;
    MsClock clock_;
    Backoff backoff_;
    std::int64_t hold_until_ms_ = 0;  // the link is resting until then
    std::string last_error_;
};

}  // namespace talvori
