#pragma once
// The start time of a recording from its file name: a SatNOGS observation
// (satnogs_<id>_<YYYY-MM-DDTHH-MM-SS>.ogg, UTC) or any name that carries an ISO 8601 UTC time,
// extended (2026-09-06T14:03:22, 2026-09-06T14-03-22) or basic (20260906T140322Z).
#include <optional>
#include <string_view>

#include "bytes.hpp"

namespace talvori {

std::optional<RxTime> start_time_from_name(std::string_view file_name);

}  // namespace talvori
