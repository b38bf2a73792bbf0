#pragma once
// The hand-over of link events from worker threads to the window thread: first in, first out,
// safe for any number of threads. Taking never waits, so the window never blocks on a worker.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

#include "link/receiver_event.hpp"

namespace talvori {

// Names the worker that sent an event. Numbers count up from 1 over the life of the process
// and are never given twice, so a late event can never pass for one of a later worker.
using WorkerId = std::uint64_t;

struct QueuedEvent {
    WorkerId worker = 0;
    ReceiverEvent event;
};

class EventQueue {
  public:
    void put(QueuedEvent event);
    // The oldest event, or nothing when the queue is empty.
    std::optional<QueuedEvent> try_take();
    std::size_t size() const;
    bool empty() const;

  private:
    mutable std::mutex mutex_;
    std::deque<QueuedEvent> events_;
};

}  // namespace talvori
