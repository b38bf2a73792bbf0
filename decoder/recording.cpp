#include "recording.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

#include "byte_order.hpp"
#include "byte_scan.hpp"
#include "frame_decoder.hpp"
#include "kiss.hpp"

namespace talvori {
namespace {

// 9999-12-31 23:59:59.999 UTC: the last instant that has a date.
constexpr std::uint64_t LAST_DATED_MS = 253402300799999ULL;
constexpr std::size_t TIMESTAMP_SIZE = 8;

// The millisecond count of a time-stamp chunk (command 0x09 and an 8-byte big-endian count),
// absent for any other chunk. Recorders KISS-escape the count, so a count holding C0 or DB is
// stored in more than 8 bytes.
std::optional<std::uint64_t> timestamp_count(ByteView chunk) {
    if (chunk.size() < 1 + TIMESTAMP_SIZE || chunk.front() != KSS_TIMESTAMP_CMD)
        return std::nullopt;
    // Exactly 8 bytes are the count as they stand; more are un-escaped (as kiss_unescape does)
    // and must give 8.
    if (chunk.size() == 1 + TIMESTAMP_SIZE) return read_u64_be(chunk, 1);
    std::uint64_t ms = 0;
    std::size_t bytes = 0;
    for (std::size_t i = 1; i < chunk.size(); ++i, ++bytes) {
        std::uint8_t b = chunk[i];
        if (b == KISS_FESC && i + 1 < chunk.size())
            b = chunk[++i] == KISS_TFEND ? KISS_FEND : KISS_FESC;
        ms = ms << 8 | b;
    }
    if (bytes != TIMESTAMP_SIZE) return std::nullopt;
    return ms;
}

// The walk over a recording: every frame and whether it holds the signature, in one block.
KissDeframer::Options recording_walk() {
    KissDeframer::Options o;
    o.marker = TALVORI_SIGNATURE;
    o.step = WALK_STEP;
    o.single_block = true;
    return o;
}

}  // namespace

RecordingFrames::RecordingFrames(ByteView content, WalkHook on_walk)
    : content_(content), on_walk_(std::move(on_walk)), frames_(recording_walk()) {
    frames_.feed(content);
}

bool RecordingFrames::walk_on(std::size_t walked) {
    stopped_ = on_walk_ && !on_walk_(walked);
    return !stopped_;
}

std::optional<RecordedFrame> RecordingFrames::next() {
    if (stopped_) return std::nullopt;
    if (!raw_) {
        if (auto frame = next_kiss()) return frame;
        if (stopped_) return std::nullopt;
        raw_ = true;
        if (found_kiss_) raw_from_ = content_.size();
    }
    return next_raw();
}

// The KISS frames that hold the signature, with the time stamps between them.
[[gnu::always_inline]] inline std::optional<RecordedFrame> RecordingFrames::next_kiss() {
    // Time stamps and other stations' frames are taken in on the way: the walk stops only for a
    // beacon, or when the hook ends it.
    const auto event = frames_.next_wanted([this](const KissEvent& e) {
        if (e.kind == KissEvent::Kind::passed) return !walk_on(e.position);
        if (const auto count = timestamp_count(e.frame.subspan(1, e.frame.size() - 2))) {
            // A count without a date is ignored; the time stamp in force stays.
            if (*count <= LAST_DATED_MS) {
                current_ts_ = RxTime{std::chrono::milliseconds{static_cast<std::int64_t>(*count)}};
            }
            return false;
        }
        return e.marked;
    });
    if (!event || stopped_) return std::nullopt;
    found_kiss_ = true;
    // The frame with both its FENDs, as the decoder takes it.
    return RecordedFrame{current_ts_, event->frame};
}

std::optional<RecordedFrame> RecordingFrames::next_raw() {
    const std::size_t size = content_.size();
    std::size_t k = std::string_view::npos;
    // A step at a time, so the hook hears of the scan's progress.
    while (raw_from_ < size) {
        const std::size_t step_end = std::min(size, (raw_from_ / WALK_STEP + 1) * WALK_STEP);
        // A signature that starts before step_end may end after it.
        const std::size_t window = std::min(size, step_end + TALVORI_SIGNATURE.size() - 1);
        k = find_signature(content_.first(window), raw_from_);
        if (k != std::string_view::npos) break;
        raw_from_ = step_end;
        if (step_end < size && !walk_on(step_end)) return std::nullopt;
    }
    if (k == std::string_view::npos) return std::nullopt;
    raw_from_ = k + RAW_SCAN_SKIP;
    const std::size_t start = k >= RAW_WINDOW_LEAD ? k - RAW_WINDOW_LEAD : 0;
    return RecordedFrame{
        std::nullopt, content_.subspan(start, std::min(RAW_WINDOW_SIZE, content_.size() - start))};
}

}  // namespace talvori
