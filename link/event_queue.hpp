#pragma once
// The hand-over of link events from a worker thread to the window thread: first in, first out,
// safe for any number of threads. Taking never waits, so the window never blocks on a worker.
#include <deque>
#include <mutex>
#include <optional>

#include "link/receiver_event.hpp"

namespace talvori {

class EventQueue {
  public:
    void put(ReceiverEvent event);
    // The oldest event, or nothing when the queue is empty.
    std::optional<ReceiverEvent> try_take();
    bool empty() const;

  private:
    mutable std::mutex mutex_;
    std::deque<ReceiverEvent> events_;
};

}  // namespace talvori
