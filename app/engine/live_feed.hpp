#pragma once
// The live feed: one worker thread at a time runs a link client (AGWPE or KISS) or a live audio
// source through the built-in modem, and hands its events over through a bounded queue. The feed
// owns the thread and joins it: a stop ends the client within milliseconds, so stop() and the
// destructor wait for it, and no worker outlives its feed. Used from one thread (the window's, or
// the command line's main thread).
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "audio_receiver.hpp"
#include "feed_queue.hpp"
#include "stop_signal.hpp"

namespace talvori {

enum class FeedProtocol { agwpe, kiss };

// Everything a worker needs, handed to it by value when it starts.
struct FeedSettings {
    FeedProtocol protocol = FeedProtocol::agwpe;
    std::string host{};
    int port = 0;
    bool auto_reconnect = true;
    std::string lang = "en";
    std::string login_password{};  // AGWPE only
};

// Events between the worker and the consumer, at most.
inline constexpr std::size_t FEED_QUEUE_CAPACITY = 10'000;

class LiveFeed {
  public:
    explicit LiveFeed(std::size_t capacity = FEED_QUEUE_CAPACITY);
    ~LiveFeed();
    LiveFeed(const LiveFeed&) = delete;
    LiveFeed& operator=(const LiveFeed&) = delete;

    // Stops the current worker, if any, and starts a new one: a link client, or an audio source.
    void start(FeedSettings settings);
    void start(AudioFeedSettings settings);
    // Tells the current worker to stop and waits for its thread to end. Its events still queued
    // are never handed out.
    void stop();

    // Whether a worker has been started and not stopped since; it may have ended on its own
    // (a connection that ended with auto-reconnect off).
    bool started() const { return worker_ != nullptr; }
    // Whether no worker's client is running: none was started, it was stopped or it ended.
    bool idle() const;

    // The current worker's next event without waiting; events of earlier workers are dropped
    // on the way.
    std::optional<ReceiverEvent> try_take();
    // The same, waiting at most timeout for one.
    std::optional<ReceiverEvent> take_within(std::chrono::milliseconds timeout);
    // Events queued, of any worker.
    std::size_t pending() const { return queue_.size(); }

    // Queues event in the name of the current worker, as its client would: for tests of a
    // consumer.
    void _put(ReceiverEvent event);

  private:
    struct Worker {
        WorkerId id;
        std::shared_ptr<StopSignal> stop = std::make_shared<StopSignal>();
        std::atomic<bool> done{false};
        std::jthread thread;
    };
    bool is_current(const FeedEvent& event) const;
    // Runs on the worker's thread with a callback that queues its events, until it ends or the
    // stop signal is set.
    using Client =
        std::function<void(const ReceiverCallback& put, const std::shared_ptr<StopSignal>& stop)>;
    void start_worker(Client client);

    FeedQueue queue_;
    WorkerId last_id_ = 0;
    std::unique_ptr<Worker> worker_;  // the worker last started, until it is stopped
};

}  // namespace talvori
