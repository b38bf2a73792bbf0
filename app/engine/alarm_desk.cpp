/*
 * Supplies the alarm views with who acknowledges, and the alarm history from memory or from the
 * archive. alarm_operator tries the callsign, the station name, the effective user's account name,
 * then $USER, and finally "?". alarm_history lists the monitor's in-memory history as records,
 * newest first, filtered and cut to a limit. load_alarm_history reads from the archive, turning an
 * exception into error text beside the request's generation.
 */
#include "alarm_desk.hpp"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <exception>

namespace talvori {

std::string alarm_operator(const Settings& settings) {
    for (const std::string& name :
         {config_text(settings.station_callsign), config_text(settings.station_name)})
        if (!name.empty()) return name;
    passwd entry{};
    passwd* found = nullptr;
    std::array<char, 4096> buffer{};
    // No passwd entry, an empty name or a buffer too small (ERANGE) all fall through to $USER.
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_name && *found->pw_name)
        return found->pw_name;
    const char* user = std::getenv("USER");
    return user && *user ? user : "?";
}

std::vector<AlarmRecord> alarm_history(const AlarmMonitor& monitor, const AlarmFilter& filter,
                                       std::size_t limit) {
    std::vector<AlarmRecord> out;
    const auto& history = monitor.history();
    for (auto it = history.rbegin(); it != history.rend(); ++it) {
        AlarmRecord record = alarm_record(*it);
        if (filter.matches(record)) out.push_back(std::move(record));
    }
    // By time, as the archive lists them: an acknowledgement is stamped by the clock, a
    // condition by its beacon.
    std::stable_sort(out.begin(), out.end(), [](const AlarmRecord& a, const AlarmRecord& b) {
        // Descending by time; the sort is stable, so records with equal times keep the reversed
        // history order, with the later entry first.
        return a.time_ms > b.time_ms;
    });
    // Cut after sorting, so the newest records stay; a limit of 0 gives an empty list.
    if (out.size() > limit) out.resize(limit);
    return out;
}

AlarmHistoryResult load_alarm_history(const AlarmHistoryRequest& request) {
    AlarmHistoryResult result{.generation = request.generation};
    try {
        result.records = read_alarm_transitions(request.archive, request.filter, request.limit);
    } catch (const std::exception& e) {
        result.error = e.what();
    }
    return result;
}

}  // namespace talvori
