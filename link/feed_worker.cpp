/*
 * Starts one detached thread per worker that runs the AGWPE client and puts each event it reports
 * on the shared queue, tagged with the worker's id. The returned FeedWorker keeps only that id and
 * a flag that the thread sets once the client returns.
 */
#include "link/feed_worker.hpp"

#include <thread>

#include "link/agwpe_receiver.hpp"

namespace talvori {
namespace {

std::atomic<WorkerId> next_worker_id{1};

}  // namespace

FeedWorker FeedWorker::start(FeedSettings settings, std::shared_ptr<StopSignal> stop,
                             std::shared_ptr<EventQueue> queue) {
    // fetch_add gives each start its own id, counting up from 1, even when starts race.
    const WorkerId id = next_worker_id.fetch_add(1);
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread([settings = std::move(settings), stop = std::move(stop), queue = std::move(queue),
                 id, done] {
        run_agwpe_receiver(
            settings.host, settings.port,
            [queue, id](ReceiverEvent event) {
                queue->put({id, std::move(event)});
            },
            stop, settings.auto_reconnect, settings.lang, settings.login_password);
        done->store(true);
    }).detach();
    return FeedWorker(id, std::move(done));
}

}  // namespace talvori
