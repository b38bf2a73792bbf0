#pragma once
// An alarm transition as the operator reads it (one line of text), as one JSON object (the
// terminal's --json lines and the webhook's body), and as the archive stores it.
#include <string>

#include "alarm_board.hpp"
#include "alarm_log.hpp"

namespace talvori {

AlarmRecord alarm_record(const AlarmTransition& t);

// "[!] 2026-09-06T14:03:22.000Z battery_mv red: normal -> unacknowledged, value 3290 (worst
// 3290) boot count 3 -> 4"
std::string alarm_line(const AlarmRecord& r);
// {"time_utc": ..., "rule": ..., "from": ..., "to": ..., "severity": ..., "highest": ...,
//  "raised_utc": ..., "value": ..., "worst": ..., "operator": ..., "comment": ...,
//  "detail": ..., "notice": ...} on one line.
std::string alarm_json(const AlarmRecord& r);

}  // namespace talvori
