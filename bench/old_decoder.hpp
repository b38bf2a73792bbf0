#pragma once
// The report writer as it was before the rewrite (fmt and a growing text buffer) and the
// recording extraction that built its frame list up front, kept only to measure against and to
// check that the product's records and reports stay byte for byte equal.
#include "frame_decoder.hpp"
#include "recording.hpp"

namespace talvori::old {

DecodedFrame parse_talvori_frame(ByteView raw_input_bytes, std::string_view source_label,
                                 std::optional<RxTime> rx_time_utc, std::string_view lang);

std::string format_talvori_log(const DecodedFrame& result, std::string_view lang);

// Every frame of a recording in one list.
std::vector<RecordedFrame> extract_kss_frames(ByteView content);

}  // namespace talvori::old
