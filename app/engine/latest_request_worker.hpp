#pragma once
// A thread of its own that works one request at a time, the newest winning: a request not yet
// taken up is replaced by the next one, and each result is handed to the caller on the worker's
// thread. Dropping the worker sets the stop signal its work is given (a read of the network
// archive ends at once), then joins the thread once the work under way returns.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <utility>

#include "stop_signal.hpp"

namespace talvori {

template <class Request, class Result>
class LatestRequestWorker {
  public:
    using Work = std::function<Result(const Request&, const StopSignal&)>;
    using Done = std::function<void(Result)>;

    LatestRequestWorker(Work work, Done done)
        : work_(std::move(work)),
          done_(std::move(done)),
          worker_([this](std::stop_token stop) { run(std::move(stop)); }) {}
    ~LatestRequestWorker() {
        stop_.set();
        worker_.request_stop();
        wake_.notify_all();
    }
    LatestRequestWorker(const LatestRequestWorker&) = delete;
    LatestRequestWorker& operator=(const LatestRequestWorker&) = delete;

    // Replaces any request not yet taken up.
    void request(Request request) {
        {
            std::lock_guard lock(mutex_);
            pending_ = std::move(request);
        }
        wake_.notify_all();
    }

  private:
    void run(std::stop_token stop) {
        while (true) {
            std::optional<Request> request;
            {
                std::unique_lock lock(mutex_);
                if (!wake_.wait(lock, stop, [this] { return pending_.has_value(); })) return;
                request = std::move(pending_);
                pending_.reset();
            }
            done_(work_(*request, stop_));
        }
    }

    Work work_;
    Done done_;
    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::optional<Request> pending_;
    StopSignal stop_;
    std::jthread worker_;  // last: starts once the members above exist
};

}  // namespace talvori
