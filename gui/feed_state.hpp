#pragma once
// The live feed as the window holds it: the worker last started and its hand-over to the window.
// TalvoriApp owns it; the connection control starts and stops the worker.
#include <memory>
#include <optional>

#include "link/event_queue.hpp"
#include "link/feed_worker.hpp"
#include "link/stop_signal.hpp"

namespace talvori {

struct FeedState {
    // Set by a "connected" event, cleared only by the user's disconnect.
    bool is_connected = false;

    // The only two objects that the link worker shares with the window. Every worker gets a
    // stop signal of its own: stop_event is the one of the worker last started. The window
    // applies only the events of that worker, and only until it is told to stop.
    std::shared_ptr<StopSignal> stop_event = std::make_shared<StopSignal>();
    std::shared_ptr<EventQueue> frame_queue = std::make_shared<EventQueue>();
    std::optional<FeedWorker> worker_thread;  // the worker last started
};

}  // namespace talvori
