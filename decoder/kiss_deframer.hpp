#pragma once
// KISS stream deframing. A KISS byte stream is a run of frames, each FEND (C0), a command byte,
// the escaped frame (FESC TFEND for C0, FESC TFESC for DB), FEND. Senders may share one FEND
// between two frames or double the opening FEND, so every FEND is a delimiter: the bytes
// between two consecutive FENDs are one frame. Bytes before the first FEND belong to no frame,
// and so do the bytes after the last one until a FEND closes them. Un-escaping and the command
// byte are left to the frame decoder.
//
// One deframer serves every byte source: a link's stream, taken a received block at a time, and
// a whole recording, taken as one block. It walks a block 64 bytes at a time, looking for the
// FENDs and, at the same time, for a marker (the beacon signature) inside the frames.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "byte_scan.hpp"
#include "bytes.hpp"
#include "kiss.hpp"

namespace talvori {

struct KissEvent {
    enum class Kind {
        frame,    // a frame closed: FEND, at least two bytes, FEND
        dropped,  // an unfinished frame outgrew the held limit; its bytes were dropped
        passed,   // the walk reached another step of the stream
    };
    Kind kind = Kind::frame;
    // frame: the frame, a view into the block or, for one begun in an earlier block, into the
    // deframer's held bytes (valid until the next call).
    ByteView frame;
    bool marked = false;         // frame: the marker starts inside it
    std::uint64_t position = 0;  // passed: the bytes of the stream walked
};

class KissDeframer {
  public:
    struct Options {
        // A byte string without FEND whose presence in each frame is told (one that runs across
        // two blocks is not seen); empty: none.
        std::string_view marker = {};
        // The most bytes an unfinished frame may hold, its opening FEND included, before it is
        // dropped.
        std::size_t held_limit = static_cast<std::size_t>(-1);
        // passed events every step bytes of the stream (a multiple of 64); 0: none.
        std::size_t step = 0;
        // The whole stream comes as one block: the bytes after its last FEND are never copied
        // aside, as no later block could close them.
        bool single_block = false;
    };

    KissDeframer() : KissDeframer(Options{}) {}
    explicit KissDeframer(Options options);

    // Starts on the next block of the stream; the previous one must be walked to its end. An
    // unfinished frame of the previous block was copied aside, so its memory may be reused.
    void feed(ByteView block);
    // The next event of the current block, in stream order; absent once the block is walked.
    std::optional<KissEvent> next() {
        return next_wanted([](const KissEvent&) { return true; });
    }
    // The next event for which wanted(event) is true; the others are walked over, each shown to
    // wanted on the way (a walk that skips most of its frames never stops for them).
    template <class Wanted>
    std::optional<KissEvent> next_wanted(Wanted&& wanted);

  private:
    // The FENDs and possible marker starts of the 64-byte piece at `at`, as a bit mask.
    std::uint64_t scan(std::size_t at) const {
        return scan_block(block_.data() + at, std::min(SCAN_BLOCK, block_.size() - at), KISS_FEND,
                          marker_start_);
    }
    std::optional<KissEvent> close_held(std::size_t at, bool marked);
    // Whether the marker stands at p, the marker's size of bytes there.
    bool holds_marker(const std::uint8_t* p) const {
        const std::string_view m = options_.marker;
        // Most places where the marker's first byte stands differ within its first four bytes.
        std::size_t i = 0;
        if (m.size() >= 4) {
            std::uint32_t head;
            std::memcpy(&head, p, 4);
            if (head != marker_head_) return false;
            i = 4;
        }
        // The rest byte by byte: a short marker needs no library call.
        for (; i < m.size(); ++i) {
            if (p[i] != static_cast<std::uint8_t>(m[i])) return false;
        }
        return true;
    }
    std::optional<KissEvent> end_block();
    std::size_t open_size(std::size_t at) const;

    Options options_;
    ByteView block_;
    std::uint64_t fed_ = 0;          // bytes of the stream before the current block
    std::uint64_t next_pass_;        // where the next passed event is due
    std::uint32_t marker_head_ = 0;  // the marker's first four bytes, when it has four
    std::uint8_t marker_start_;      // the marker's first byte, or FEND when there is none
    std::size_t scan_ = 0;           // the 64-byte piece of the block being walked
    bool walked_ = true;             // the block is walked to its end
    std::uint64_t events_ = 0;       // its FENDs and marker starts not yet walked over
    bool collecting_ = false;        // a FEND has opened a frame
    static constexpr std::size_t MIN_FRAME_SIZE = 4;  // FEND, command byte, one byte, FEND
    static constexpr std::size_t NONE = static_cast<std::size_t>(-1);
    std::size_t open_ = NONE;  // where the frame opened in the block; NONE: in an earlier one
    Bytes held_;               // the opening FEND and the bytes of earlier blocks
    Bytes closed_;             // the frame handed out last, when it began in an earlier block
    bool marked_ = false;      // the marker starts inside the open frame
};

template <class Wanted>
[[gnu::always_inline]] inline std::optional<KissEvent> KissDeframer::next_wanted(Wanted&& wanted) {
    if (walked_) return std::nullopt;
    const std::uint8_t* const data = block_.data();
    const std::size_t size = block_.size();
    const std::string_view marker = options_.marker;
    // The walk's state in locals while it runs, back in the members when it yields.
    std::size_t scan_at = scan_, open = open_;
    std::uint64_t events = events_;
    bool collecting = collecting_, marked = marked_;
    std::uint64_t pass_at = next_pass_ - fed_;  // in the block
    auto keep = [&] {
        scan_ = scan_at;
        events_ = events;
        open_ = open;
        collecting_ = collecting;
        marked_ = marked;
    };
    for (;;) {
        while (events == 0) {
            if (size - scan_at <= SCAN_BLOCK) {
                keep();
                auto event = end_block();
                return event && wanted(*event) ? event : std::nullopt;
            }
            scan_at += SCAN_BLOCK;
            events = scan(scan_at);
            if (scan_at >= pass_at) {
                next_pass_ += options_.step;
                pass_at = next_pass_ - fed_;
                const KissEvent passed{KissEvent::Kind::passed, {}, false, fed_ + scan_at};
                if (wanted(passed)) {
                    keep();
                    return passed;
                }
            }
        }
        const std::size_t at = scan_at + static_cast<std::size_t>(std::countr_zero(events));
        events &= events - 1;
        if (data[at] != KISS_FEND) {
            // The marker holds no FEND, so when it starts here it ends inside the frame.
            marked =
                marked || (collecting && size - at >= marker.size() && holds_marker(data + at));
            continue;
        }
        // This FEND closes the open frame, if any, and opens the next one.
        const bool closes = collecting;
        const std::size_t frame_open = open;
        const bool frame_marked = marked;
        collecting = true;
        open = at;
        marked = false;
        if (!closes) continue;
        if (frame_open == NONE) {
            keep();
            if (auto event = close_held(at, frame_marked); event && wanted(*event)) return event;
            continue;
        }
        const std::size_t held = at - frame_open;  // the opening FEND and the bytes after it
        KissEvent event{KissEvent::Kind::dropped, {}, false, 0};
        if (held <= options_.held_limit) {
            if (held + 1 < MIN_FRAME_SIZE) continue;
            event = {KissEvent::Kind::frame, block_.subspan(frame_open, held + 1), frame_marked};
        } else {
            held_ = Bytes{};
        }
        if (wanted(event)) {
            keep();
            return event;
        }
    }
}

}  // namespace talvori
