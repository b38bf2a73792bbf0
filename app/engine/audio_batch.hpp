#pragma once
// The batch of one audio file, shared by the injector page and `--audio`: every frame the
// built-in modem finds, in the order it finds them, streamed (the file is read a block at a time
// and no report is kept here).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "audio_source.hpp"
#include "recording_batch.hpp"
#include "signal_monitor.hpp"

namespace talvori {

struct AudioBatchRequest {
    std::string base_name;        // in the batch text and the source label "AUDIO:<base_name>"
    std::optional<RxTime> start;  // the recording's start: frames get start + their position
    std::string lang = "en";
    bool propagate = false;
    SignalMonitor* monitor = nullptr;  // sees the audio and its frames, when given
};

// The start of a recording: given, else from its file name (a SatNOGS observation's or an
// ISO 8601 UTC time in it), else none.
std::optional<RxTime> audio_start(std::string_view base_name, std::optional<RxTime> given);

// Decodes source to its end. Its text goes out piece by piece: the header first, then each
// frame's header and report before its record goes to on_frame (numbered from 1; its count is
// unknown until the end, so it is passed as 0), and a closing line with the count. on_frame or
// on_read (samples read so far) returning false ends the batch there. Absent when no frame was
// found. Throws AudioError when the audio cannot be read.
std::optional<RecordingBatch> stream_audio(
    AudioSource& source, const AudioBatchRequest& request,
    const std::function<void(std::string_view)>& on_text, const FrameHandler& on_frame = {},
    const std::function<bool(std::int64_t read_so_far)>& on_read = {});

}  // namespace talvori
