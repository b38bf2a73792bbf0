#pragma once
// Shared pieces of the link tests: frames, byte strings, and a client run on its own thread.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <initializer_list>
#include <memory>
#include <string_view>

#include "agwpe_packet.hpp"
#include "bytes.hpp"
#include "event_log.hpp"
#include "hex.hpp"
#include "stop_signal.hpp"

namespace talvori::test {

inline Bytes hex(std::string_view text) {
    return read_hex(text).bytes.value();
}

inline Bytes text_bytes(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

inline Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// One AGWPE packet as a server sends it: the header, then the data.
inline Bytes agwpe_packet(char kind, const Bytes& data = {}, std::uint8_t radio_port = 0) {
    const AgwpeHeaderBytes h =
        _agwpe_header(radio_port, kind, "", "", static_cast<std::uint32_t>(data.size()));
    return cat({Bytes(h.begin(), h.end()), data});
}

// Whether the thread of this process with that id is asleep (state S in its stat file),
// waiting until it is or the deadline passes.
bool thread_sleeps(std::atomic<pid_t>& thread, std::chrono::milliseconds deadline);
// Whether a thread of this process bears that name now.
bool thread_named(std::string_view name);
// Whether no thread of this process bears that name, waiting until none does or the deadline
// passes: a joined thread's task leaves /proc a moment after the join returns (the kernel wakes
// the joiner before it releases the task).
bool thread_gone(std::string_view name,
                 std::chrono::milliseconds deadline = std::chrono::seconds(2));

// A client function run on its own thread with an event log and a stop signal. The stop
// signal is set when the test ends, so that a failing test never leaves a client running.
class ClientFixture : public ::testing::Test {
  protected:
    template <class Run>
    void start(Run run) {
        client_ = std::async(std::launch::async, [this, run = std::move(run)] {
            client_thread_ = gettid();
            run();
        });
    }
    // Waits until the client's thread sleeps in a blocking call (a receive, a wait), so that a
    // stop measures the longest latency; false after the deadline.
    bool client_blocked(std::chrono::milliseconds deadline = std::chrono::seconds(10)) {
        return thread_sleeps(client_thread_, deadline);
    }
    // Whether the client returned within the deadline.
    bool finished(std::chrono::milliseconds deadline = std::chrono::seconds(10)) {
        return client_.wait_for(deadline) == std::future_status::ready;
    }
    void TearDown() override { stop->set(); }

    EventLog log;
    std::shared_ptr<StopSignal> stop = std::make_shared<StopSignal>();

  private:
    std::atomic<pid_t> client_thread_{0};
    std::future<void> client_;
};

// Seconds between two instants, for the measured figures that the tests print.
inline double seconds_between(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

}  // namespace talvori::test
