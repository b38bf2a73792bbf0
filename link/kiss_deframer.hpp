#pragma once
// KISS stream deframing. A KISS byte stream is a run of frames, each FEND (C0), a command byte,
// the escaped frame (FESC TFEND for C0, FESC TFESC for DB), FEND. Senders may share one FEND
// between two frames or double the opening FEND, so every FEND is a delimiter: the bytes
// between two consecutive FENDs are one frame. Bytes before the first FEND belong to no frame.
// Un-escaping and the command byte are left to the frame decoder.
#include <cstdint>
#include <optional>

#include "bytes.hpp"

namespace talvori {

// The most bytes an unfinished frame may hold, its opening FEND included, before it is dropped.
inline constexpr std::size_t KISS_MAX_BUFFER = 1024 * 1024;

// Byte-wise state machine; the same for every byte source.
class KissDeframer {
  public:
    // Takes one byte. When it closes a frame of at least two bytes between its FENDs, returns
    // that frame as FEND + bytes + FEND; shorter ones (C0 C0, C0 xx C0) are dropped.
    std::optional<Bytes> push(std::uint8_t byte);
    // Whether the last push dropped an unfinished frame that outgrew KISS_MAX_BUFFER.
    bool overflowed() const { return overflowed_; }

  private:
    enum class State { searching, collecting };
    State state_ = State::searching;
    bool overflowed_ = false;
    Bytes held_;  // the opening FEND and the bytes after it
};

}  // namespace talvori
