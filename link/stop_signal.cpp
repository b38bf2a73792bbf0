/*
 * Keeps the stop flag behind a mutex. set wakes every waiting wait_for through the condition
 * variable, while clear wakes nobody.
 */
#include "link/stop_signal.hpp"

namespace talvori {

void StopSignal::set() {
    {
        std::lock_guard lock(mutex_);
        set_ = true;
    }
    changed_.notify_all();
}

void StopSignal::clear() {
    std::lock_guard lock(mutex_);
    set_ = false;
}

bool StopSignal::is_set() const {
    std::lock_guard lock(mutex_);
    return set_;
}

bool StopSignal::wait_for(std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [this] { return set_; });
}

}  // namespace talvori
