#include "kiss_deframer.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#include "byte_scan.hpp"
#include "kiss.hpp"

namespace talvori {
KissDeframer::KissDeframer(Options options)
    : options_(options),
      next_pass_(options.step != 0 ? options.step : static_cast<std::uint64_t>(-1)),
      marker_start_(options.marker.empty() ? KISS_FEND
                                           : static_cast<std::uint8_t>(options.marker[0])) {
    if (options.marker.size() >= 4) std::memcpy(&marker_head_, options.marker.data(), 4);
}

void KissDeframer::feed(ByteView block) {
    fed_ += block_.size();
    block_ = block;
    scan_ = 0;
    walked_ = false;
    events_ = scan(0);
}

// The bytes of the open frame before `at` in the block, its opening FEND included.
std::size_t KissDeframer::open_size(std::size_t at) const {
    return open_ != NONE ? at - open_ : held_.size() + at;
}

// The FEND at `at` closes a frame begun in an earlier block: the held bytes and this block's up
// to the FEND.
std::optional<KissEvent> KissDeframer::close_held(std::size_t at, bool marked) {
    const std::size_t held = held_.size() + at;
    if (held > options_.held_limit) {
        held_ = Bytes{};
        return KissEvent{KissEvent::Kind::dropped, {}, false, 0};
    }
    if (held + 1 < MIN_FRAME_SIZE) {
        held_.clear();
        return std::nullopt;
    }
    closed_ = std::exchange(held_, Bytes{});
    closed_.insert(closed_.end(), block_.begin(),
                   block_.begin() + static_cast<std::ptrdiff_t>(at + 1));
    return KissEvent{KissEvent::Kind::frame, closed_, marked};
}

// The block is walked: an open frame past the limit is dropped, any other is kept aside for the
// next block.
std::optional<KissEvent> KissDeframer::end_block() {
    walked_ = true;
    if (!collecting_) return std::nullopt;
    const std::size_t size = block_.size();
    if (open_size(size) > options_.held_limit) {
        collecting_ = false;
        open_ = NONE;
        marked_ = false;
        held_ = Bytes{};
        return KissEvent{KissEvent::Kind::dropped, {}, false, 0};
    }
    if (options_.single_block) return std::nullopt;
    if (open_ != NONE) {
        held_.assign(block_.begin() + static_cast<std::ptrdiff_t>(open_), block_.end());
        open_ = NONE;
    } else {
        held_.insert(held_.end(), block_.begin(), block_.end());
    }
    return std::nullopt;
}

}  // namespace talvori
