#include "decoder/recording.hpp"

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

// Every FEND is a delimiter: the bytes between two consecutive FENDs form a chunk, so frames
// that share a FEND, and doubled FENDs, lose nothing.
std::vector<RecordedFrame> walk_kiss(ByteView content) {
    std::vector<RecordedFrame> frames;
    std::optional<RxTime> current_ts;
    const std::uint8_t* const end = content.data() + content.size();
    const std::uint8_t* open = find_fend(content.data(), end);
    while (open != end) {
        const std::uint8_t* close = find_fend(open + 1, end);
        if (close == end) break;  // bytes after the last FEND are not a frame
        const ByteView chunk(open + 1, close);
        open = close;
        if (chunk.empty()) continue;
        if (const auto count = timestamp_count(chunk)) {
            // A count without a date is ignored; the time stamp in force stays.
            if (*count <= LAST_DATED_MS) {
                current_ts = RxTime{std::chrono::milliseconds{static_cast<std::int64_t>(*count)}};
            }
            continue;
        }
        // The frame with both its FENDs, as the decoder takes it.
        if (has_signature(chunk)) frames.push_back({current_ts, ByteView(chunk.data() - 1, chunk.size() + 2)});
    }
    return frames;
}

std::vector<RecordedFrame> raw_scan(ByteView content) {
    std::vector<RecordedFrame> frames;
    for (std::size_t k = find_signature(content); k != std::string_view::npos;
         k = find_signature(content, k + RAW_SCAN_SKIP)) {
        const std::size_t start = k >= RAW_WINDOW_LEAD ? k - RAW_WINDOW_LEAD : 0;
        frames.push_back(
            {std::nullopt, content.subspan(start, std::min(RAW_WINDOW_SIZE, content.size() - start))});
    }
    return frames;
}

}  // namespace

std::vector<RecordedFrame> extract_kss_frames(ByteView content) {
    auto frames = walk_kiss(content);
    if (frames.empty()) frames = raw_scan(content);
    return frames;
}

}  // namespace talvori
