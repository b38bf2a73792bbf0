#pragma once
// A stop request shared between a link client's thread and the thread that controls it. It is
// also a file descriptor that turns readable when set, so a client waiting in poll() on its
// socket wakes at once: connect, receive and the reconnect pause all end within milliseconds.
#include <atomic>
#include <chrono>

namespace talvori {

class StopSignal {
  public:
    StopSignal();
    ~StopSignal();
    StopSignal(const StopSignal&) = delete;
    StopSignal& operator=(const StopSignal&) = delete;

    void set();
    void clear();
    bool is_set() const { return set_.load(); }
    // Waits until the signal is set or the time-out passes; returns whether it is set.
    bool wait_for(std::chrono::milliseconds timeout) const;
    // Readable (POLLIN) while the signal is set; for poll() beside a socket.
    int fd() const { return fd_; }

  private:
    int fd_;
    std::atomic<bool> set_{false};
};

// A client without a stop signal is never stopped.
inline bool is_stopped(const StopSignal* stop) {
    return stop != nullptr && stop->is_set();
}

}  // namespace talvori
