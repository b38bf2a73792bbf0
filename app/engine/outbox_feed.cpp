#include "outbox_feed.hpp"

#include <vector>

#include "backoff.hpp"
#include "frame_decoder.hpp"

namespace talvori {

OutboxFeed::OutboxFeed(const std::filesystem::path& archive, std::string destination, Admits admits,
                       std::function<void()> wake)
    : outbox_(archive, std::move(destination)),
      admits_(std::move(admits)),
      wake_(std::move(wake)) {}

void OutboxFeed::queue(std::span<const StoredReception> stored) {
    std::vector<std::int64_t> ids;
    for (const StoredReception& reception : stored) {
        if (admits_(reception)) ids.push_back(reception.id);
    }
    const auto queued = static_cast<std::size_t>(outbox_.enqueue(ids, system_now_ms()));
    queued_ += queued;
    if (queued > 0 && wake_) wake_();
}

std::size_t OutboxFeed::queue_range(std::int64_t from_ms, std::int64_t to_ms,
                                    const Admits& admits) {
    const auto queued = static_cast<std::size_t>(outbox_.enqueue_range(
        from_ms, to_ms,
        [&](const RangeReception& r) {
            return admits({r.id, r.time_origin, find_signature(r.raw) != std::string::npos});
        },
        system_now_ms()));
    queued_ += queued;
    if (queued != 0 && wake_) wake_();
    return queued;
}

}  // namespace talvori
