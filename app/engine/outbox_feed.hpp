#pragma once
// Queues the receptions an archive batch newly stored, for one destination: each one that the
// rule admits is queued once (after the batch's commit), then the sender is woken. The outbox's
// connection must not write while the writer's batch is open: as a committed handler of the
// archive sink, queue runs after the commit.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <span>
#include <string>

#include "archive_sink.hpp"
#include "outbox.hpp"

namespace talvori {

class OutboxFeed {
  public:
    using Admits = std::function<bool(const StoredReception&)>;

    OutboxFeed(const std::filesystem::path& archive, std::string destination, Admits admits,
               std::function<void()> wake);

    // Queues the admitted receptions; wakes the sender when any was newly queued.
    void queue(std::span<const StoredReception> stored);
    // Queues the receptions received from from_ms to to_ms (both included) that admits accepts,
    // in one transaction (a reception's signature is looked for in its stored bytes); wakes the
    // sender when any was newly queued. Returns how many were.
    std::size_t queue_range(std::int64_t from_ms, std::int64_t to_ms, const Admits& admits);
    // Queues the archive's receptions that the rule admits and this destination's outbox does
    // not hold yet, whenever they were stored; wakes the sender when any was newly queued.
    // Returns how many were.
    std::size_t queue_backlog();
    // How many receptions this feed has newly queued.
    std::size_t queued() const { return queued_; }
    // How many receptions the outbox held as sent when this feed began.
    std::int64_t sent_before() const { return sent_before_; }

  private:
    std::size_t counted(std::int64_t newly_queued);

    Outbox outbox_;
    Admits admits_;
    std::function<void()> wake_;
    std::size_t queued_ = 0;
    std::int64_t sent_before_ = 0;
};

}  // namespace talvori
