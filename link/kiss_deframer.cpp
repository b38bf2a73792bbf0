#include "kiss_deframer.hpp"

#include <utility>

#include "kiss.hpp"

namespace talvori {
namespace {

constexpr std::size_t MIN_FRAME_SIZE = 4;  // FEND, command byte, one byte, FEND

}  // namespace

std::optional<Bytes> KissDeframer::push(std::uint8_t byte) {
    overflowed_ = false;
    if (state_ == State::searching) {
        if (byte == KISS_FEND) {
            state_ = State::collecting;
            held_.assign(1, KISS_FEND);
        }
        return std::nullopt;
    }
    held_.push_back(byte);
    if (byte == KISS_FEND) {
        // This FEND closes the held frame and opens the next one.
        Bytes frame = std::exchange(held_, Bytes{KISS_FEND});
        if (frame.size() >= MIN_FRAME_SIZE) return frame;
        return std::nullopt;
    }
    if (held_.size() > KISS_MAX_BUFFER) {
        // No closing FEND in sight: drop the frame and wait for the next FEND.
        held_ = Bytes{};
        state_ = State::searching;
        overflowed_ = true;
    }
    return std::nullopt;
}

}  // namespace talvori
