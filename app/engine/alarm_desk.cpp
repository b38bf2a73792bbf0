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
        return a.time_ms > b.time_ms;
    });
    if (out.size() > limit) out.resize(limit);
    return out;
}

AlarmHistoryLoader::AlarmHistoryLoader(Done done)
    : done_(std::move(done)), worker_([this](std::stop_token stop) { run(std::move(stop)); }) {}

AlarmHistoryLoader::~AlarmHistoryLoader() {
    worker_.request_stop();
    wake_.notify_all();
}

void AlarmHistoryLoader::request(AlarmHistoryRequest request) {
    {
        std::lock_guard lock(mutex_);
        pending_ = std::move(request);
    }
    wake_.notify_all();
}

void AlarmHistoryLoader::run(std::stop_token stop) {
    while (true) {
        AlarmHistoryRequest request;
        {
            std::unique_lock lock(mutex_);
            if (!wake_.wait(lock, stop, [this] { return pending_.has_value(); })) return;
            request = std::move(*pending_);
            pending_.reset();
        }
        AlarmHistoryResult result{.generation = request.generation};
        try {
            result.records = read_alarm_transitions(request.archive, request.filter, request.limit);
        } catch (const std::exception& e) {
            result.error = e.what();
        }
        done_(std::move(result));
    }
}

}  // namespace talvori
