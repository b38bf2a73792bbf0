#pragma once
// Beacon frames out of a .kss recording (a KISS stream with time-stamp frames) or a raw capture.
#include <optional>

#include "decoder/bytes.hpp"

namespace talvori {

struct RecordedFrame {
    std::optional<RxTime> rx_time;  // the time stamp in force, absent before the first one
    // FEND + command + escaped payload + FEND, or a raw window: a view into the content
    // passed to extract_kss_frames, valid as long as that content.
    ByteView frame;
};

// KISS command byte of a time-stamp frame (payload: u64 big-endian ms since the Unix epoch).
inline constexpr std::uint8_t KSS_TIMESTAMP_CMD = 0x09;
// Raw scan: each window starts this many bytes before the signature and is this long.
inline constexpr std::size_t RAW_WINDOW_LEAD = 8;
inline constexpr std::size_t RAW_WINDOW_SIZE = 220;
inline constexpr std::size_t RAW_SCAN_SKIP = 20;

// The beacon frames of a recording in file order. The frames view `content`.
std::vector<RecordedFrame> extract_kss_frames(ByteView content);

}  // namespace talvori
