/*
 * A mutex-guarded deque: put appends at the back and try_take removes from the front without
 * waiting. size and empty lock too, but their answers may be stale once returned.
 */
#include "link/event_queue.hpp"

namespace talvori {

void EventQueue::put(QueuedEvent event) {
    std::lock_guard lock(mutex_);
    events_.push_back(std::move(event));
}

std::optional<QueuedEvent> EventQueue::try_take() {
    std::lock_guard lock(mutex_);
    if (events_.empty()) return std::nullopt;
    QueuedEvent event = std::move(events_.front());
    events_.pop_front();
    return event;
}

std::size_t EventQueue::size() const {
    std::lock_guard lock(mutex_);
    return events_.size();
}

bool EventQueue::empty() const {
    std::lock_guard lock(mutex_);
    return events_.empty();
}

}  // namespace talvori
