#pragma once
// A recording (or an audio file, through the built-in modem) read and decoded on a thread of its
// own, so that a window stays responsive over a
// recording of any size. The window polls it: the records to take in, in batch order; how far
// the work has come; and, once the thread has ended, the outcome. The thread never touches the
// window. The recording is mapped, not read into memory, and the pages its passes have left
// behind are released; the thread waits while RECORD_QUEUE_LIMIT records are untaken and keeps
// the batch text of the first SHOWN_REPORTS frames only, so memory stays bounded whatever the
// recording's size.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "recording_batch.hpp"
#include "signal_monitor.hpp"

namespace talvori {

inline constexpr std::size_t SHOWN_REPORTS = 2000;
inline constexpr std::size_t RECORD_QUEUE_LIMIT = 256;

struct RecordingRequest {
    std::string path;
    std::string base_name;  // the name in the batch text and the frames' source labels
    std::string lang;
    bool propagate = false;            // queue every record for the window
    SignalMonitor* monitor = nullptr;  // an audio file's samples and frames, when given
};

struct RecordingProgress {
    // How far the count has walked the recording; of an audio file, the samples demodulated.
    std::uint64_t bytes_read = 0;
    std::uint64_t size = 0;
    std::size_t decoded = 0;
    std::size_t frame_count = 0;  // 0 until the frames are found
};

struct RecordingOutcome {
    enum class End { read_error, no_frame, cancelled, done };
    End end = End::done;
    std::string error;  // read_error: the platform's description
    // Once frames were found: the batch, its text the header and the reports of the first
    // SHOWN_REPORTS frames decoded (the reports of batch.decoded - SHOWN_REPORTS more frames
    // were made and not kept).
    std::optional<RecordingBatch> batch;
};

// Whether path names an audio file (.wav, .flac, .ogg, .opus, in any case).
bool is_audio_path(std::string_view path);

class RecordingLoad {
  public:
    // Starts the thread. Only a regular file is read: a FIFO or a device is a read error. A file
    // named as audio (is_audio_path) goes through the built-in modem; its frame count is known
    // only at the end.
    explicit RecordingLoad(RecordingRequest request);
    // Stops the thread and waits for it.
    ~RecordingLoad();
    RecordingLoad(const RecordingLoad&) = delete;
    RecordingLoad& operator=(const RecordingLoad&) = delete;

    const RecordingRequest& request() const { return request_; }
    // Asks the thread to stop at its next chunk of the read or its next frame.
    void cancel();
    // Whether the thread has ended: every record it made is queued and the outcome is set.
    bool finished() const { return finished_.load(std::memory_order_acquire); }
    // The queued records, oldest first; the thread may go on making more.
    std::vector<DecodedFrame> take_records();
    RecordingProgress progress() const;
    // Only once finished.
    const RecordingOutcome& outcome() const { return outcome_; }

  private:
    void run();
    void run_audio();
    // Queues one record, waiting for room; false when the load is to stop.
    bool queue(const DecodedFrame& record);

    const RecordingRequest request_;
    std::atomic<bool> stop_{false};
    std::atomic<std::uint64_t> bytes_read_{0}, size_{0};
    std::atomic<std::size_t> decoded_{0}, frame_count_{0};
    std::mutex mutex_;
    std::condition_variable room_;  // the queue has room, or the load is to stop
    std::deque<DecodedFrame> records_;
    RecordingOutcome outcome_;  // written by the thread before finished_
    std::atomic<bool> finished_{false};
    std::thread thread_;  // last: started once everything it uses exists
};

}  // namespace talvori
