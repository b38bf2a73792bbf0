/*
 * Runs one receiver at a time on its own thread and passes its events through a bounded queue
 * shared by all workers. Each worker gets a fresh id and its events are tagged with it. The taking
 * side drops events of any worker that has since been stopped or replaced. Starting always stops
 * the previous worker first; stopping sets that worker's signal, wakes a producer blocked on a
 * full queue, joins the thread and releases the worker.
 */
#include "live_feed.hpp"

#include <pthread.h>

#include <algorithm>

#include "agwpe_receiver.hpp"
#include "kiss_receiver.hpp"

namespace talvori {

LiveFeed::LiveFeed(std::size_t capacity) : queue_(capacity) {}

LiveFeed::~LiveFeed() {
    stop();
}

void LiveFeed::start(FeedSettings settings) {
    // The link clients take the shared pointer to the stop signal, while the audio source below
    // takes the signal itself.
    start_worker([settings = std::move(settings)](const ReceiverCallback& put,
                                                  const std::shared_ptr<StopSignal>& shared) {
        if (settings.protocol == FeedProtocol::agwpe) {
            run_agwpe_receiver(settings.host, settings.port, put, shared, settings.auto_reconnect,
                               settings.lang, settings.login_password);
        } else {
            run_kiss_receiver(settings.host, settings.port, put, shared, settings.auto_reconnect,
                              settings.lang);
        }
    });
}

void LiveFeed::start(AudioFeedSettings settings) {
    start_worker([settings = std::move(settings)](const ReceiverCallback& put,
                                                  const std::shared_ptr<StopSignal>& stop) {
        run_audio_receiver(settings, put, *stop);
    });
}

void LiveFeed::start_worker(Client client) {
    // Stopping first keeps at most one worker alive, so only the new worker's id is current
    // afterwards.
    stop();
    worker_ = std::make_unique<Worker>();
    // Ids only grow, so a new worker's id never matches an event still queued by an earlier one.
    worker_->id = ++last_id_;
    // The worker shares its own stop signal and the queue with the feed; everything else is
    // its own copy. A stop set while the queue is full ends the wait for room; the event is
    // dropped then, as no stopped worker's events are handed out.
    worker_->thread = std::jthread([this, &worker = *worker_, client = std::move(client)] {
        pthread_setname_np(pthread_self(), "live feed");
        const ReceiverCallback put = [this, &worker](ReceiverEvent event) {
            queue_.put({worker.id, std::move(event)}, *worker.stop);
        };
        client(put, worker.stop);
        // Set however the client returns, on its own or after a stop; idle() reads it.
        worker.done.store(true);
    });
}

void LiveFeed::stop() {
    if (!worker_) return;
    worker_->stop->set();
    // Wakes a put blocked on a full queue so that it sees the stop and returns before the join.
    queue_.wake_producers();
    worker_->thread.join();
    worker_.reset();
}

bool LiveFeed::idle() const {
    return !worker_ || worker_->done.load();
}

bool LiveFeed::is_current(const FeedEvent& event) const {
    return worker_ && event.worker == worker_->id;
}

std::optional<ReceiverEvent> LiveFeed::try_take() {
    // Discards events of stopped workers until a current one turns up or the queue is empty.
    while (std::optional<FeedEvent> event = queue_.try_take()) {
        if (is_current(*event)) return std::move(event->event);
    }
    return std::nullopt;
}

std::optional<ReceiverEvent> LiveFeed::take_within(std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Rounded up, so a fraction of a millisecond left still waits 1 ms; a passed deadline
        // gives a negative value, clamped to zero below.
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        std::optional<FeedEvent> event = queue_.take_within(std::max(left, {}));
        if (!event) return std::nullopt;
        // A stale event uses up part of the deadline; the next round waits only for what is left.
        if (is_current(*event)) return std::move(event->event);
    }
}

void LiveFeed::_put(ReceiverEvent event) {
    if (worker_) queue_.put({worker_->id, std::move(event)}, *worker_->stop);
}

}  // namespace talvori
