/*
 * Builds the bounded queue from one mutex and two condition variables. put waits on room_ until
 * there is space or the stop is set, then signals arrived_. The taking methods pop under the lock
 * and signal room_.
 */
#include "feed_queue.hpp"

namespace talvori {

bool FeedQueue::put(FeedEvent event, const StopSignal& stop) {
    {
        std::unique_lock lock(mutex_);
        room_.wait(lock, [&] { return events_.size() < capacity_ || stop.is_set(); });
        // The stop is tested again after the wait, even when there is room, so nothing is queued
        // once the stop is set.
        if (stop.is_set()) return false;
        events_.push_back(std::move(event));
    }
    arrived_.notify_one();
    return true;
}

void FeedQueue::wake_producers() {
    // Under the lock, so that a put between its test of the stop and its wait cannot miss this.
    std::lock_guard lock(mutex_);
    room_.notify_all();
}

FeedEvent FeedQueue::pop_front() {
    FeedEvent event = std::move(events_.front());
    events_.pop_front();
    room_.notify_one();
    return event;
}

std::optional<FeedEvent> FeedQueue::try_take() {
    std::lock_guard lock(mutex_);
    if (events_.empty()) return std::nullopt;
    return pop_front();
}

std::optional<FeedEvent> FeedQueue::take_within(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // Gives nothing when the timeout passes with the queue still empty.
    if (!arrived_.wait_for(lock, timeout, [&] { return !events_.empty(); })) return std::nullopt;
    return pop_front();
}

std::size_t FeedQueue::size() const {
    std::lock_guard lock(mutex_);
    return events_.size();
}

}  // namespace talvori
