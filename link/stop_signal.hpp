#pragma once
// A stop request shared between a link client's thread and the thread that controls it.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace talvori {

class StopSignal {
  public:
    void set();
    void clear();
    bool is_set() const;
    // Waits until the signal is set or the time-out passes; returns whether it is set.
    bool wait_for(std::chrono::milliseconds timeout) const;

  private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    bool set_ = false;
};

// A client without a stop signal is never stopped.
inline bool is_stopped(const StopSignal* stop) {
    return stop != nullptr && stop->is_set();
}

}  // namespace talvori
