#pragma once
// The text report of one decoded frame, in English ("en") or Portuguese (any other code).
#include "frame_decoder.hpp"

namespace talvori {

// Lines joined by single line feeds, none after the last.
std::string format_talvori_log(const DecodedFrame& result, std::string_view lang = "en");
// The same written over text, whose room is kept; text may be result's own formatted_log.
void format_talvori_log_into(std::string& text, const DecodedFrame& result,
                             std::string_view lang = "en");

// The rejection message of a frame shorter than 5 bytes after unwrapping.
std::string rejection_message(std::string_view lang);

}  // namespace talvori
