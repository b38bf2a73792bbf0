/*
 * Runs a RecordingLoad's decoding on a thread of its own, feeding the window through a bounded
 * queue and atomic counters. The constructor starts run, which sends audio paths to run_audio and
 * maps other files for stream_recording. In both, the callbacks record progress, keep the text of
 * the first SHOWN_REPORTS frames, queue records when propagating, and turn stop_ into an end of
 * the walk. cancel and take_records wake a queue call that waits for room. finished_ is stored
 * with release after outcome_ is written, so a reader that sees it with acquire also sees the
 * outcome.
 */
#include "recording_load.hpp"

#include <algorithm>
#include <cctype>

#include "audio_batch.hpp"
#include "files.hpp"

namespace talvori {

// Compares the text after the last dot, lowered: "rec.WAV" is audio, while "x." and "dir.wav/file"
// are not.
bool is_audio_path(std::string_view path) {
    const std::size_t dot = path.rfind('.');
    if (dot == std::string_view::npos) return false;
    std::string ext(path.substr(dot + 1));
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == "wav" || ext == "flac" || ext == "ogg" || ext == "opus";
}

RecordingLoad::RecordingLoad(RecordingRequest request)
    : request_(std::move(request)), thread_([this] { run(); }) {}

RecordingLoad::~RecordingLoad() {
    // Cancel comes before join because the thread may be waiting in queue for room that no one
    // would otherwise make.
    cancel();
    thread_.join();
}

void RecordingLoad::cancel() {
    {
        // stop_ is set under the mutex so that queue cannot test it, miss the change and then
        // sleep through the notify.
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
    // Emptying the queue makes room, so a thread held at RECORD_QUEUE_LIMIT goes on.
    room_.notify_all();
    return taken;
}

RecordingProgress RecordingLoad::progress() const {
    return {bytes_read_.load(), size_.load(), decoded_.load(), frame_count_.load()};
}

bool RecordingLoad::queue(const DecodedFrame& record) {
    std::unique_lock lock(mutex_);
    // Waits while RECORD_QUEUE_LIMIT (256) records are untaken; stop_ also ends the wait.
    room_.wait(lock, [this] { return stop_ || records_.size() < RECORD_QUEUE_LIMIT; });
    if (stop_) return false;
    records_.push_back(record);
    return true;
}

void RecordingLoad::run_audio() {
    std::string text;
    bool stopped = false;
    try {
        AudioFile audio(request_.path);
        size_ = static_cast<std::uint64_t>(audio.length());
        outcome_.batch = stream_audio(
            audio,
            {.base_name = request_.base_name,
             .start = audio_start(request_.base_name, std::nullopt),
             .lang = request_.lang,
             .propagate = request_.propagate,
             .monitor = request_.monitor},
            [&](std::string_view piece) {
                // A frame's pieces come before its record, so after frame 1999 sets decoded_ the
                // pieces of frame 2000 are still kept and those of 2001 on are dropped.
                if (decoded_ < SHOWN_REPORTS) text += piece;
            },
            [&](const DecodedFrame& record, std::size_t number, std::size_t) {
                decoded_ = number;
                // With propagate, queue may block and yields false on stop; without it, only stop_
                // is checked.
                stopped = !(request_.propagate ? queue(record) : !stop_);
                return !stopped;
            },
            [&](std::int64_t read) {
                bytes_read_ = static_cast<std::uint64_t>(read);
                stopped = stop_;
                return !stopped;
            });
    } catch (const AudioError& e) {
        // A read failure leaves the outcome without an end check of stopped or batch.
        outcome_.end = RecordingOutcome::End::read_error;
        outcome_.error = e.what();
        return;
    }
    if (outcome_.batch) {
        outcome_.batch->text = std::move(text);
        frame_count_ = outcome_.batch->frame_count;
    }
    // A stop counts as cancelled even when no frame had been found.
    outcome_.end = stopped           ? RecordingOutcome::End::cancelled
                   : !outcome_.batch ? RecordingOutcome::End::no_frame
                                     : RecordingOutcome::End::done;
}

void RecordingLoad::run() {
    if (is_audio_path(request_.path)) {
        run_audio();
        return finished_.store(true, std::memory_order_release);
    }
    // regular_only turns a FIFO or a device into a read error instead of a wait.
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
                // The count walk is over before the first record, so frame_count_ is known from
                // then on.
                frame_count_ = count;
                decoded_ = number;
                stopped = !(request_.propagate ? queue(record) : !stop_);
                return !stopped;
            },
            [&](std::size_t walked) {
                // The walk of the count is the progress until the frames are counted.
                bytes_read_ = walked;
                // Tells the mapped content how far the walk has come.
                content.pass_at(walked);
                stopped = stop_;
                return !stopped;
            });
        if (stopped) {
            outcome_.end = RecordingOutcome::End::cancelled;
            // A cancelled load keeps the text made so far when frames were found.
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
