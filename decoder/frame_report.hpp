#pragma once
// The text report of one decoded frame, in English ("en") or Portuguese (any other code).
#include "frame_decoder.hpp"

namespace talvori {

// Lines joined by single line feeds, none after the last.
std::string format_talvori_log(const DecodedFrame& result, std::string_view lang = "en");

// Two upper-case hex digits a byte, single blanks between bytes, bytes_per_line a line.
std::string format_hex_dump(ByteView data, std::size_t bytes_per_line = 16);

// The rejection message of a frame shorter than 5 bytes after unwrapping.
std::string rejection_message(std::string_view lang);

}  // namespace talvori
