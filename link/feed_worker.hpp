#pragma once
// The live feed's background thread: runs the AGWPE client and puts every event it reports on
// a queue, nothing else. It is never joined: whoever starts it goes on at once, and a worker
// still running never keeps the process alive.
#include <atomic>
#include <memory>
#include <string>

#include "link/event_queue.hpp"
#include "link/stop_signal.hpp"

namespace talvori {

// Everything the worker needs besides the queue and the stop signal, fixed when it starts.
struct FeedSettings {
    std::string host;
    int port = 0;
    bool auto_reconnect = true;
    std::string lang;
    std::string login_password;
};

class FeedWorker {
  public:
    // Starts the thread. The worker shares only the stop signal and the queue with the caller;
    // a signal of its own per worker means that a worker told to stop can never be revived by
    // a later start. Every event it queues carries its id.
    static FeedWorker start(FeedSettings settings, std::shared_ptr<StopSignal> stop,
                            std::shared_ptr<EventQueue> queue);

    WorkerId id() const { return id_; }

    // Whether the client has returned and the thread is done with the queue.
    bool finished() const { return done_->load(); }

  private:
    FeedWorker(WorkerId id, std::shared_ptr<std::atomic<bool>> done)
        : id_(id), done_(std::move(done)) {}

    WorkerId id_;
    std::shared_ptr<std::atomic<bool>> done_;
};

}  // namespace talvori
