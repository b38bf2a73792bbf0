#include "link/feed_worker.hpp"

#include <thread>

#include "link/agwpe_receiver.hpp"

namespace talvori {

FeedWorker FeedWorker::start(FeedSettings settings, std::shared_ptr<StopSignal> stop,
                             std::shared_ptr<EventQueue> queue) {
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread([settings = std::move(settings), stop = std::move(stop), queue = std::move(queue),
                 done] {
        run_agwpe_receiver(
            settings.host, settings.port,
            [queue](ReceiverEvent event) { queue->put(std::move(event)); }, stop,
            settings.auto_reconnect, settings.lang, settings.login_password);
        done->store(true);
    }).detach();
    return FeedWorker(std::move(done));
}

}  // namespace talvori
