// How long a link client takes to end once its stop signal is set: while connected (waiting in a
// receive), while connecting to a host that never answers, and during the pause before the next
// attempt. Each case runs 20 times per client; the table gives the median and the worst.
//
// Usage: build/bench/stop_latency
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "agwpe_receiver.hpp"
#include "fake_peer.hpp"
#include "kiss_receiver.hpp"

namespace talvori {
namespace {

using Clock = std::chrono::steady_clock;
using Run = std::function<void(int port, ReceiverCallback, std::shared_ptr<StopSignal>)>;

constexpr int RUNS = 20;

// Runs the client until the first event that satisfies ready, then sets the stop and returns
// the time from the stop to the client's return.
double stop_latency(const Run& run, int port,
                    const std::function<bool(const ReceiverEvent&)>& ready) {
    auto stop = std::make_shared<StopSignal>();
    std::mutex mutex;
    std::condition_variable changed;
    bool reached = false;
    std::thread client([&] {
        run(
            port,
            [&](ReceiverEvent e) {
                if (!ready(e)) return;
                std::lock_guard lock(mutex);
                reached = true;
                changed.notify_all();
            },
            stop);
    });
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return reached; });
    }
    // Let the client go on into the wait that the case is about.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const auto asked = Clock::now();
    stop->set();
    client.join();
    return std::chrono::duration<double, std::milli>(Clock::now() - asked).count();
}

bool is_status(const ReceiverEvent& e, std::string_view prefix) {
    const auto* status = std::get_if<StatusEvent>(&e);
    return status && status->line.starts_with(prefix);
}

void print_row(const std::string& client, const std::string& state, std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    fmt::print("| {} | {} | {:.3f} ms | {:.3f} ms |\n", client, state, ms[ms.size() / 2],
               ms.back());
}

}  // namespace
}  // namespace talvori

int main() {
    using namespace talvori;
    const std::vector<std::pair<std::string, Run>> clients = {
        {"AGWPE",
         [](int port, ReceiverCallback cb, std::shared_ptr<StopSignal> stop) {
             run_agwpe_receiver("127.0.0.1", port, std::move(cb), std::move(stop), true);
         }},
        {"KISS",
         [](int port, ReceiverCallback cb, std::shared_ptr<StopSignal> stop) {
             run_kiss_receiver("127.0.0.1", port, std::move(cb), std::move(stop), true);
         }},
    };
    test::FakePeer quiet([](TcpSocket& conn) { test::wait_for_close(conn); });
    test::SilentPort silent;
    test::RefusingPort refusing;
    fmt::print("| Client | Stop while | Median | Worst of {} |\n|---|---|---|---|\n", RUNS);
    for (const auto& [name, run] : clients) {
        const struct {
            const char* state;
            int port;
            std::function<bool(const ReceiverEvent&)> ready;
        } cases[] = {
            {"connected (waiting in a receive)", quiet.port(),
             [](const ReceiverEvent& e) { return std::holds_alternative<ConnectedEvent>(e); }},
            {"connecting to a host that never answers", silent.port(),
             [](const ReceiverEvent& e) { return is_status(e, "[*] Connecting"); }},
            {"in the 5 s pause before reconnecting", refusing.port(),
             [](const ReceiverEvent& e) { return is_status(e, "[*] Reconnecting"); }},
        };
        for (const auto& c : cases) {
            std::vector<double> ms;
            for (int i = 0; i < RUNS; ++i) ms.push_back(stop_latency(run, c.port, c.ready));
            print_row(name, c.state, ms);
        }
    }
}
