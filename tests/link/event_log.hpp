#pragma once
// Records what a link client reports, for tests on another thread to wait on and inspect.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "receiver_event.hpp"

namespace talvori::test {

using Clock = std::chrono::steady_clock;

struct TimedEvent {
    ReceiverEvent event;
    Clock::time_point at;
};

class EventLog {
  public:
    // Records every event; then runs on_event, if any, on the client's thread.
    ReceiverCallback callback(std::function<void(const ReceiverEvent&)> on_event = {});

    // Waits until pred holds for the events so far; false when the deadline passes first.
    bool wait_until(const std::function<bool(const std::vector<TimedEvent>&)>& pred,
                    std::chrono::milliseconds deadline = std::chrono::seconds(10));
    // Waits for the count-th event whose trace line (see trace) is line.
    bool wait_for_line(const std::string& line, int count = 1,
                       std::chrono::milliseconds deadline = std::chrono::seconds(10));
    // Waits for the count-th event of that kind.
    bool wait_for_kind(const std::string& kind, int count = 1,
                       std::chrono::milliseconds deadline = std::chrono::seconds(10));

    std::vector<TimedEvent> events() const;
    // One line an event: "status TEXT", "connected HOST:PORT PROTO", "frame LABEL HEX",
    // "disconnected".
    std::vector<std::string> trace() const;
    std::vector<DecodedFrame> frames() const;

  private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<TimedEvent> events_;
};

std::string describe(const ReceiverEvent& event);
// "status", "connected", "frame" or "disconnected".
std::string kind_of(const ReceiverEvent& event);
std::string status_line(const std::string& text);  // "status " + text
std::string frame_line(const std::string& label, ByteView raw_input_bytes);

}  // namespace talvori::test
