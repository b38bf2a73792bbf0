/*
 * Collects receiver events under a mutex, each with a steady-clock time, and wakes waiters on a
 * condition variable after each one. callback hands out the recording function that a client
 * thread calls, and wait_until and its two wrappers block a test thread until a predicate over the
 * events so far holds. events copies the log under the lock, and trace and frames work on that
 * copy, so they format without holding the lock. The free functions turn one event into its kind
 * name or its trace line.
 */
#include "event_log.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "hex.hpp"

namespace talvori::test {

ReceiverCallback EventLog::callback(std::function<void(const ReceiverEvent&)> on_event) {
    // The callback captures this, so the EventLog must outlive every client that can still call
    // it.
    return [this, on_event](ReceiverEvent event) {
        {
            std::lock_guard lock(mutex_);
            events_.push_back({event, Clock::now()});
        }
        // The lock is already released here, so a woken waiter can take the mutex at once, and
        // on_event may call back into the log without deadlocking.
        changed_.notify_all();
        if (on_event) on_event(event);
    };
}

bool EventLog::wait_until(const std::function<bool(const std::vector<TimedEvent>&)>& pred,
                          std::chrono::milliseconds deadline) {
    std::unique_lock lock(mutex_);
    // The predicate runs with the mutex held, before the first wait and on every wakeup, so it
    // must not call events, trace or frames.
    return changed_.wait_for(lock, deadline, [&] { return pred(events_); });
}

namespace {

// A wait for the count-th event of which named gives the name.
std::function<bool(const std::vector<TimedEvent>&)> count_of(
    std::string (*named)(const ReceiverEvent&), const std::string& name, int count) {
    // name is captured by reference, which holds because wait_until runs the predicate before
    // wait_for_line or wait_for_kind returns. With count 2, the wait ends at the second matching
    // event, such as a second "connected".
    return [named, &name, count](const std::vector<TimedEvent>& events) {
        return std::count_if(events.begin(), events.end(),
                             [&](const TimedEvent& e) { return named(e.event) == name; }) >= count;
    };
}

}  // namespace

bool EventLog::wait_for_line(const std::string& line, int count,
                             std::chrono::milliseconds deadline) {
    return wait_until(count_of(describe, line, count), deadline);
}

bool EventLog::wait_for_kind(const std::string& kind, int count,
                             std::chrono::milliseconds deadline) {
    return wait_until(count_of(kind_of, kind, count), deadline);
}

std::vector<TimedEvent> EventLog::events() const {
    std::lock_guard lock(mutex_);
    return events_;
}

std::vector<std::string> EventLog::trace() const {
    std::vector<std::string> lines;
    // Events recorded after the copy in events() is taken are not in the result.
    for (const TimedEvent& e : events()) lines.push_back(describe(e.event));
    return lines;
}

std::vector<DecodedFrame> EventLog::frames() const {
    std::vector<DecodedFrame> frames;
    for (const TimedEvent& e : events()) {
        if (const auto* frame = std::get_if<FrameEvent>(&e.event)) frames.push_back(frame->frame);
    }
    return frames;
}

std::string kind_of(const ReceiverEvent& event) {
    return std::visit(Overloaded{
                          [](const StatusEvent&) { return "status"; },
                          [](const ConnectedEvent&) { return "connected"; },
                          [](const FrameEvent&) { return "frame"; },
                          [](const DisconnectedEvent&) { return "disconnected"; },
                      },
                      event);
}

std::string describe(const ReceiverEvent& event) {
    return std::visit(Overloaded{
                          [](const StatusEvent& status) { return status_line(status.line); },
                          [](const ConnectedEvent& c) {
                              return fmt::format("connected {}:{} {}", c.host, c.port, c.proto);
                          },
                          [](const FrameEvent& f) {
                              // Shows the frame's raw_input_bytes, not its raw_bytes.
                              return frame_line(f.frame.source_label, f.frame.raw_input_bytes);
                          },
                          [](const DisconnectedEvent&) { return std::string("disconnected"); },
                      },
                      event);
}

std::string status_line(const std::string& text) {
    return "status " + text;
}

std::string frame_line(const std::string& label, ByteView raw_input_bytes) {
    return fmt::format("frame {} [{}]", label, to_hex(raw_input_bytes));
}

}  // namespace talvori::test
