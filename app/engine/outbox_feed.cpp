/*
 * Feeds one destination's outbox from the archive: newly stored batches, a time range or the whole
 * backlog pass through an admission rule. Every path reports its count through counted, which
 * keeps the running total and wakes the sender only when something was newly queued.
 */
#include "outbox_feed.hpp"

#include <vector>

#include "backoff.hpp"
#include "frame_decoder.hpp"

namespace talvori {

OutboxFeed::OutboxFeed(const std::filesystem::path& archive, std::string destination, Admits admits,
                       std::function<void()> wake)
    : outbox_(archive, std::move(destination)),
      admits_(std::move(admits)),
      wake_(std::move(wake)),
      sent_before_(outbox_.counts().sent) {}

void OutboxFeed::queue(std::span<const StoredReception> stored) {
    std::vector<std::int64_t> ids;
    for (const StoredReception& reception : stored) {
        if (admits_(reception)) ids.push_back(reception.id);
    }
    counted(outbox_.enqueue(ids, system_now_ms()));
}

namespace {

// A stored reception as a queueing rule sees it: the signature is looked for in its bytes.
std::function<bool(const RangeReception&)> by_rule(const OutboxFeed::Admits& admits) {
    return [&admits](const RangeReception& r) {
        // The signature flag comes from a search of the stored raw bytes for the decoder's
        // signature.
        return admits({r.id, r.time_origin, find_signature(r.raw) != std::string::npos});
    };
}

}  // namespace

std::size_t OutboxFeed::queue_range(std::int64_t from_ms, std::int64_t to_ms,
                                    const Admits& admits) {
    return counted(outbox_.enqueue_range(from_ms, to_ms, by_rule(admits), system_now_ms()));
}

std::size_t OutboxFeed::queue_backlog() {
    return counted(outbox_.enqueue_backlog(by_rule(admits_), system_now_ms()));
}

std::size_t OutboxFeed::counted(std::int64_t newly_queued) {
    const auto queued = static_cast<std::size_t>(newly_queued);
    queued_ += queued;
    // When nothing was newly queued (none admitted, or all already in the outbox), the sender is
    // not woken.
    if (queued != 0 && wake_) wake_();
    return queued;
}

}  // namespace talvori
