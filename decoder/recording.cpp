#include "decoder/recording.hpp"

#include <algorithm>
#include <cstring>

#include "decoder/frame_decoder.hpp"
#include "decoder/kiss.hpp"

namespace talvori {
namespace {

// 9999-12-31 23:59:59.999 UTC: the last instant that has a date.
constexpr std::uint64_t LAST_DATED_MS = 253402300799999ULL;
constexpr std::size_t TIMESTAMP_SIZE = 8;

// The millisecond count of a time-stamp chunk (command 0x09 and an 8-byte big-endian count),
// absent for any other chunk. Recorders KISS-escape the count, so a count holding C0 or DB is
// stored in more than 8 bytes.
std::optional<std::uint64_t> timestamp_count(ByteView chunk) {
    if (chunk.size() < 1 + TIMESTAMP_SIZE || chunk.front() != KSS_TIMESTAMP_CMD) return std::nullopt;
    ByteView payload = chunk.subspan(1);
    Bytes unescaped;
    if (payload.size() > TIMESTAMP_SIZE) {
        unescaped = kiss_unescape(payload);
        payload = unescaped;
    }
    if (payload.size() != TIMESTAMP_SIZE) return std::nullopt;
    std::uint64_t ms = 0;
    for (std::uint8_t b : payload) ms = ms << 8 | b;
    return ms;
}

const std::uint8_t* find_fend(const std::uint8_t* from, const std::uint8_t* end) {
    if (from == end) return end;  // an empty span may have no storage at all
    const void* p = std::memchr(from, KISS_FEND, static_cast<std::size_t>(end - from));
    return p ? static_cast<const std::uint8_t*>(p) : end;
}

bool has_signature(ByteView chunk) { return find_signature(chunk) != std::string_view::npos; }

}  // namespace

RecordingFrames::RecordingFrames(ByteView content)
    : content_(content), open_(find_fend(content.data(), content.data() + content.size())) {}

std::optional<RecordedFrame> RecordingFrames::next() {
    if (!raw_) {
        if (auto frame = next_kiss()) return frame;
        raw_ = true;
        if (found_kiss_) raw_from_ = content_.size();
    }
    return next_raw();
}

// Every FEND is a delimiter: the bytes between two consecutive FENDs form a chunk, so frames
// that share a FEND, and doubled FENDs, lose nothing.
std::optional<RecordedFrame> RecordingFrames::next_kiss() {
    const std::uint8_t* const end = content_.data() + content_.size();
    while (open_ != end) {
        const std::uint8_t* close = find_fend(open_ + 1, end);
        if (close == end) break;  // bytes after the last FEND are not a frame
        const ByteView chunk(open_ + 1, close);
        open_ = close;
        if (chunk.empty()) continue;
        if (const auto count = timestamp_count(chunk)) {
            // A count without a date is ignored; the time stamp in force stays.
            if (*count <= LAST_DATED_MS) {
                current_ts_ = RxTime{std::chrono::milliseconds{static_cast<std::int64_t>(*count)}};
            }
            continue;
        }
        if (has_signature(chunk)) {
            found_kiss_ = true;
            // The frame with both its FENDs, as the decoder takes it.
            return RecordedFrame{current_ts_, ByteView(chunk.data() - 1, chunk.size() + 2)};
        }
    }
    open_ = end;
    return std::nullopt;
}

std::optional<RecordedFrame> RecordingFrames::next_raw() {
    const std::size_t k = find_signature(content_, raw_from_);
    if (k == std::string_view::npos) {
        raw_from_ = content_.size();
        return std::nullopt;
    }
    raw_from_ = k + RAW_SCAN_SKIP;
    const std::size_t start = k >= RAW_WINDOW_LEAD ? k - RAW_WINDOW_LEAD : 0;
    return RecordedFrame{std::nullopt,
                         content_.subspan(start, std::min(RAW_WINDOW_SIZE, content_.size() - start))};
}

}  // namespace talvori
