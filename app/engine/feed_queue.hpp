#pragma once
// The hand-over of link events from the live feed's worker to its consumer: first in, first out
// and bounded. When it is full the worker waits for room, so it stops reading its socket and TCP
// flow control holds the peer: no event is dropped and memory stays bounded however slow the
// consumer. Taking never waits unless the consumer asks to.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

#include "receiver_event.hpp"
#include "stop_signal.hpp"

namespace talvori {

// Names the worker that sent an event. A feed counts its workers up from 1 and never gives a
// number twice, so a late event can never pass for one of a later worker.
using WorkerId = std::uint64_t;

struct FeedEvent {
    WorkerId worker = 0;
    ReceiverEvent event;
};

class FeedQueue {
  public:
    explicit FeedQueue(std::size_t capacity) : capacity_(capacity) {}

    // Queues event, first waiting while the queue is full. A set stop ends the wait: nothing is
    // queued then and the answer is false.
    bool put(FeedEvent event, const StopSignal& stop);
    // Makes every put that waits for room look at its stop signal again; call it after setting
    // the signal.
    void wake_producers();

    // The oldest event, or nothing when the queue is empty.
    std::optional<FeedEvent> try_take();
    // The oldest event, waiting at most timeout for one.
    std::optional<FeedEvent> take_within(std::chrono::milliseconds timeout);

    std::size_t size() const;
    std::size_t capacity() const { return capacity_; }

  private:
    FeedEvent pop_front();  // with the lock held, on a queue that is not empty

    const std::size_t capacity_;
    mutable std::mutex mutex_;
    std::condition_variable room_;
    std::condition_variable arrived_;
    std::deque<FeedEvent> events_;
};

}  // namespace talvori
