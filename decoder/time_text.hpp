#pragma once
// The texts of a reception instant, in UTC and in the zone of the machine.
#include <optional>
#include <string>
#include <string_view>

#include "bytes.hpp"

namespace talvori {

// "2026-09-06 14:03:22 UTC" and "2026-09-06 11:03:22 Local" (seconds cut, not rounded).
// Years outside 0..9999 take the digits they need ("-001", "10000").
std::string format_time_utc(RxTime t);
std::string format_time_local(RxTime t);
// The same texts written over text, whose room is kept (no allocation once it is large enough).
void assign_time_utc(std::string& text, RxTime t);
void assign_time_local(std::string& text, RxTime t);

// ISO 8601 in UTC with milliseconds, for exports and JSON lines: "2026-09-06T14:03:22.123Z".
std::string format_time_iso_utc(RxTime t);

// Reads "YYYY-MM-DD", "YYYY-MM-DDThh:mm", "YYYY-MM-DDThh:mm:ss" or "YYYY-MM-DDThh:mm:ss.fff",
// each optionally followed by "Z" (a blank may stand for the "T"); always UTC. Absent when the
// text is none of these or names no real date.
std::optional<RxTime> parse_time_iso_utc(std::string_view text);

}  // namespace talvori
