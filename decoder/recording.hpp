#pragma once
// Beacon frames out of a .kss recording (a KISS stream with time-stamp frames) or a raw capture.
#include <functional>
#include <optional>

#include "bytes.hpp"
#include "kiss_deframer.hpp"

namespace talvori {

struct RecordedFrame {
    std::optional<RxTime> rx_time;  // the time stamp in force, absent before the first one
    // FEND + command + escaped payload + FEND, or a raw window: a view into the content the
    // frames are read from, valid as long as that content.
    ByteView frame;
};

// KISS command byte of a time-stamp frame (payload: u64 big-endian ms since the Unix epoch).
inline constexpr std::uint8_t KSS_TIMESTAMP_CMD = 0x09;
// Raw scan: each window starts this many bytes before the signature and is this long.
inline constexpr std::size_t RAW_WINDOW_LEAD = 8;
inline constexpr std::size_t RAW_WINDOW_SIZE = 220;
inline constexpr std::size_t RAW_SCAN_SKIP = 20;

// How far a walk over a recording has come: called each time it passes another WALK_STEP
// bytes, with the offset it has reached (the raw scan starts over from 0). Returning false ends
// the walk there.
using WalkHook = std::function<bool(std::size_t walked)>;
inline constexpr std::size_t WALK_STEP = std::size_t{1} << 20;

// The beacon frames of a recording in file order, read one at a time in a single pass: the
// KISS frames that hold the signature, each with the time stamp in force, or, when the content
// has none, a raw window around each signature.
class RecordingFrames {
  public:
    explicit RecordingFrames(ByteView content, WalkHook on_walk = {});
    // The next frame, absent once there is none or the walk hook ended the walk.
    std::optional<RecordedFrame> next();
    // Whether the walk hook ended the walk.
    bool stopped() const { return stopped_; }

  private:
    std::optional<RecordedFrame> next_kiss();
    std::optional<RecordedFrame> next_raw();
    // Tells the hook that the walk reached `walked`; false when the walk is to end.
    bool walk_on(std::size_t walked);
    ByteView content_;
    WalkHook on_walk_;
    bool stopped_ = false;
    KissDeframer frames_;
    std::optional<RxTime> current_ts_;
    bool found_kiss_ = false;   // the walk yielded a frame: no raw scan
    bool raw_ = false;          // the walk is over, raw windows follow
    std::size_t raw_from_ = 0;  // where the raw scan looks for the next signature
};

}  // namespace talvori
