#pragma once
// The alarm page's cells: an active alarm, a stored transition and a limit as rows of text, in
// the window's language.
#include <QStringList>
#include <optional>

#include "alarm_desk.hpp"
#include "language.hpp"

namespace talvori {

// "2026-09-06 14:03:22" (UTC).
QString utc_text(std::int64_t ms);
// The catalogue's name of a state or a severity.
QString state_text(const Language& language, int state);
QString severity_text(const Language& language, int severity);
// The colour an alarm of that severity is shown in.
const char* severity_colour(int severity);

// Rule, severity, state, value, worst, since, detail (with the shelving's end, and who
// acknowledged or shelved it and why).
QStringList active_cells(const Language& language, const Alarm& alarm);
// Time, rule, severity (the highest), from -> to, value, worst, operator, comment, detail.
QStringList transition_cells(const Language& language, const AlarmRecord& record);
// Value, red low, yellow low, yellow high, red high, persistence.
QStringList limit_cells(std::string_view value, const Limit& limit);

}  // namespace talvori
