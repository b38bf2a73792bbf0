#pragma once
// The command line's alarms: --alarms (judge the frames of any source and print each alarm
// transition on standard error, beside the reports on standard output) and --check-limits (replay
// an archive against the limits and list what would have alarmed; status 1 when a red alarm rose
// in the range, 0 when none did, 2 when the limits, elements or archive could not be used).
#include <optional>
#include <string>

#include "station_alarms.hpp"

namespace CLI {
class App;
}

namespace talvori {

struct AlarmOptions {
    bool alarms = false;
    bool check_limits = false;
    std::string limits;  // the limits file; empty: the setting limits_path, else the shipped one
};

void add_alarm_options(CLI::App& app, AlarmOptions& o);

// The alarms of a run: the settings' plan with --limits and the elements of tle (empty: the
// settings' tle_path). A file of elements that cannot be used is said on standard error and the
// alarms run without a prediction.
AlarmPlan alarm_plan_of(const AlarmOptions& o, const std::string& tle);

// One transition on standard error: a text line, or a JSON object with json.
void print_alarm(const AlarmRecord& transition, bool json);

struct CheckRequest {
    std::string archive;
    std::string from, to;  // ISO 8601 UTC; empty: the archive's first or last beacon
    std::string tle;
    bool json = false;
};

int run_check_limits(const AlarmOptions& o, const CheckRequest& request);

}  // namespace talvori
