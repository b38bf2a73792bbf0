#include "event_log.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "decoder/hex.hpp"

namespace talvori::test {

ReceiverCallback EventLog::callback(std::function<void(const ReceiverEvent&)> on_event) {
    return [this, on_event](ReceiverEvent event) {
        {
            std::lock_guard lock(mutex_);
            events_.push_back({event, Clock::now()});
        }
        changed_.notify_all();
        if (on_event) on_event(event);
    };
}

bool EventLog::wait_until(const std::function<bool(const std::vector<TimedEvent>&)>& pred,
                          std::chrono::milliseconds deadline) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, deadline, [&] { return pred(events_); });
}

bool EventLog::wait_for_line(const std::string& line, int count,
                             std::chrono::milliseconds deadline) {
    return wait_until(
        [&](const std::vector<TimedEvent>& events) {
            return std::count_if(events.begin(), events.end(), [&](const TimedEvent& e) {
                       return describe(e.event) == line;
                   }) >= count;
        },
        deadline);
}

bool EventLog::wait_for_kind(const std::string& kind, int count,
                             std::chrono::milliseconds deadline) {
    return wait_until(
        [&](const std::vector<TimedEvent>& events) {
            return std::count_if(events.begin(), events.end(), [&](const TimedEvent& e) {
                       return e.event.kind == kind;
                   }) >= count;
        },
        deadline);
}

std::vector<TimedEvent> EventLog::events() const {
    std::lock_guard lock(mutex_);
    return events_;
}

std::vector<std::string> EventLog::trace() const {
    std::vector<std::string> lines;
    for (const TimedEvent& e : events()) lines.push_back(describe(e.event));
    return lines;
}

std::vector<DecodedFrame> EventLog::frames() const {
    std::vector<DecodedFrame> frames;
    for (const TimedEvent& e : events()) {
        if (e.event.kind == "frame") frames.push_back(std::get<DecodedFrame>(e.event.payload));
    }
    return frames;
}

std::string describe(const ReceiverEvent& event) {
    if (const auto* text = std::get_if<std::string>(&event.payload)) {
        return event.kind + " " + *text;
    }
    if (const auto* info = std::get_if<ConnectedInfo>(&event.payload)) {
        return fmt::format("{} {}:{} {}", event.kind, info->host, info->port, info->proto);
    }
    if (const auto* frame = std::get_if<DecodedFrame>(&event.payload)) {
        return frame_line(frame->source_label, frame->raw_input_bytes);
    }
    return event.kind;
}

std::string status_line(const std::string& text) {
    return "status " + text;
}

std::string frame_line(const std::string& label, ByteView raw_input_bytes) {
    return fmt::format("frame {} [{}]", label, to_hex(raw_input_bytes));
}

}  // namespace talvori::test
