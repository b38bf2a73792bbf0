/*
 * Turns a commit's stored receptions into outbox entries for one destination and wakes that
 * destination's sender.
 */
#include "outbox_feed.hpp"

#include "backoff.hpp"

namespace talvori {

OutboxFeed::OutboxFeed(const std::filesystem::path& archive, std::string destination, Admits admits,
                       std::function<void()> wake)
    : outbox_(archive, std::move(destination)),
      admits_(std::move(admits)),
      wake_(std::move(wake)) {}

void OutboxFeed::queue(std::span<const StoredReception> stored) {
    const std::size_t before = queued_;
    // One enqueue time is used for the whole batch.
    const std::int64_t now = system_now_ms();
    for (const StoredReception& reception : stored) {
        // Only receptions the filter admits and enqueue accepts are counted; wake_ runs once per
        // batch, and only when at least one was queued.
        if (admits_(reception) && outbox_.enqueue(reception.id, now)) ++queued_;
    }
    if (queued_ != before && wake_) wake_();
}

}  // namespace talvori
