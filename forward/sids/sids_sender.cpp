#include "sids_sender.hpp"

#include <algorithm>

namespace talvori {
namespace {

// Entries read from the outbox at a time.
constexpr std::size_t BATCH = 64;

}  // namespace

SidsSender::SidsSender(const std::filesystem::path& archive, SidsClient& client, MsClock clock,
                       std::uint64_t seed)
    : outbox_(archive, std::string(SIDS_DESTINATION)),
      client_(client),
      clock_(std::move(clock)),
      backoff_(seed) {
    // A wait stored by an earlier run (an older version honoured any Retry-After) ends within the
    // back-off's longest wait from now.
    outbox_.clamp_next_attempts(clock_() + Backoff::LONGEST.count());
}

std::optional<std::int64_t> SidsSender::run_due() {
    using Kind = SidsOutcome::Kind;
    for (;;) {
        const std::int64_t now = clock_();
        if (now < hold_until_ms_) return hold_until_ms_;
        const std::vector<OutboxEntry> batch = outbox_.due(now, BATCH);
        if (batch.empty()) return outbox_.next_attempt_ms();
        for (const OutboxEntry& entry : batch) {
            const SidsOutcome outcome = client_.send(entry.received_ms, entry.raw);
            const std::span<const std::int64_t> id(&entry.reception_id, 1);
            switch (outcome.kind) {
                case Kind::accepted:
                    outbox_.mark_sent(id);
                    backoff_.reset();
                    break;
                case Kind::refused:
                    outbox_.mark_failed(entry.reception_id, outcome.reason);
                    last_error_ = outcome.reason;
                    break;
                case Kind::temporary: {
                    // The server's Retry-After is honoured up to the back-off's longest wait.
                    const std::chrono::milliseconds wait =
                        outcome.retry_after ? std::min<std::chrono::milliseconds>(
                                                  *outcome.retry_after, Backoff::LONGEST)
                                            : backoff_.next();
                    hold_until_ms_ = clock_() + wait.count();
                    outbox_.mark_retry(id, hold_until_ms_, outcome.reason);
                    last_error_ = outcome.reason;
                    return hold_until_ms_;
                }
                case Kind::stopped:
                    return std::nullopt;
            }
        }
    }
}

}  // namespace talvori
