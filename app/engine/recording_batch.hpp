#pragma once
// The batch text of one decoded recording, shared by the injector page and `--kss`.
#include <functional>
#include <optional>
#include <string>

#include "frame_decoder.hpp"
#include "recording.hpp"

namespace talvori {

struct RecordingBatch {
    std::size_t frame_count = 0;
    std::size_t decoded = 0;      // frames decoded: frame_count, unless the batch was ended early
    bool has_timestamps = false;  // at least one frame carries a recorded time
    std::optional<RxTime> first_ts;  // time stamp of the first frame, if it has one
    std::optional<RxTime> last_ts;   // time stamp of the last frame, if it has one
    std::string first_frame_hex;     // the first frame's bytes as upper-case hex
    std::string text;                // the result lines joined by line feeds
};

// Extracts and decodes every beacon frame of a recording, in file order, each with its
// recorded time. on_frame, when set, receives each record as soon as it is decoded (lent for the
// call, as to a FrameHandler).
// Absent when the content holds no frame with the signature.
std::optional<RecordingBatch> decode_recording(
    std::string_view base_name, ByteView content, std::string_view lang, bool propagate,
    const std::function<void(const DecodedFrame&)>& on_frame = {});

// Takes each record as soon as it is decoded, with its number (from 1) in a batch of `count`
// frames; returning false ends the batch before the next frame. The record is lent for the call
// only: the next frame is decoded over it (a handler that keeps it keeps a copy).
using FrameHandler =
    std::function<bool(const DecodedFrame& record, std::size_t number, std::size_t count)>;

// The same batch, its text handed out piece by piece as it is made (the pieces joined give
// `text`), so a long recording never has to be held as text. The result's `text` is empty.
// The pieces of a frame come before its record. on_walk follows both passes over the content
// (the count, then the decoding); when it ends the count, the result is absent.
std::optional<RecordingBatch> stream_recording(std::string_view base_name, ByteView content,
                                               std::string_view lang, bool propagate,
                                               const std::function<void(std::string_view)>& on_text,
                                               const FrameHandler& on_frame = {},
                                               const WalkHook& on_walk = {});

}  // namespace talvori
