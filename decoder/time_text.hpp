#pragma once
// The texts of a reception instant, in UTC and in the zone of the machine.
#include <string>

#include "bytes.hpp"

namespace talvori {

// "2026-09-06 14:03:22 UTC" and "2026-09-06 11:03:22 Local" (seconds cut, not rounded).
// Years outside 0..9999 take the digits they need ("-001", "10000").
std::string format_time_utc(RxTime t);
std::string format_time_local(RxTime t);

}  // namespace talvori
