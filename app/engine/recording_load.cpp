#include "recording_load.hpp"

#include "files.hpp"

namespace talvori {

RecordingLoad::RecordingLoad(RecordingRequest request)
    : request_(std::move(request)), thread_([this] { run(); }) {}

RecordingLoad::~RecordingLoad() {
    cancel();
    thread_.join();
}

void RecordingLoad::cancel() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    room_.notify_all();
}

std::vector<DecodedFrame> RecordingLoad::take_records() {
    std::vector<DecodedFrame> taken;
    {
        std::lock_guard lock(mutex_);
        taken.assign(std::make_move_iterator(records_.begin()),
                     std::make_move_iterator(records_.end()));
        records_.clear();
    }
    room_.notify_all();
    return taken;
}

RecordingProgress RecordingLoad::progress() const {
    return {bytes_read_.load(), size_.load(), decoded_.load(), frame_count_.load()};
}

bool RecordingLoad::queue(const DecodedFrame& record) {
    std::unique_lock lock(mutex_);
    room_.wait(lock, [this] { return stop_ || records_.size() < RECORD_QUEUE_LIMIT; });
    if (stop_) return false;
    records_.push_back(record);
    return true;
}

void RecordingLoad::run() {
    const FileMap file = map_file(request_.path, {.regular_only = true, .keep_going = {}});
    if (!file.ok) {
        outcome_.end = RecordingOutcome::End::read_error;
        outcome_.error = file.error;
    } else {
        const FileContent& content = file.content;
        size_ = content.bytes().size();
        std::string text;
        std::size_t reported = 0;  // frames whose pieces have all been handed out
        bool stopped = false;
        outcome_.batch = stream_recording(
            request_.base_name, content.bytes(), request_.lang, request_.propagate,
            [&](std::string_view piece) {
                if (reported < SHOWN_REPORTS) text += piece;
            },
            [&](const DecodedFrame& record, std::size_t number, std::size_t count) {
                reported = number;
                frame_count_ = count;
                decoded_ = number;
                stopped = !(request_.propagate ? queue(record) : !stop_);
                return !stopped;
            },
            [&](std::size_t walked) {
                // The walk of the count is the progress until the frames are counted.
                bytes_read_ = walked;
                content.pass_at(walked);
                stopped = stop_;
                return !stopped;
            });
        if (stopped) {
            outcome_.end = RecordingOutcome::End::cancelled;
            if (outcome_.batch) outcome_.batch->text = std::move(text);
        } else if (!outcome_.batch) {
            outcome_.end = RecordingOutcome::End::no_frame;
        } else {
            outcome_.batch->text = std::move(text);
            outcome_.end = RecordingOutcome::End::done;
        }
    }
    finished_.store(true, std::memory_order_release);
}

}  // namespace talvori
