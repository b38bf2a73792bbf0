#pragma once
// The alarms of a station: the limits file, the judge and the board together, and the one
// interface a front-end reads (active alarms, history, acknowledge, shelve, switch the set,
// reload the file). Live frames and an archive replayed go through the same monitor, so they
// give the same transitions. Not thread-safe: one thread drives it.
#include <cstddef>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "alarm_board.hpp"
#include "alarm_judge.hpp"
#include "limits.hpp"

namespace talvori {

class AlarmMonitor {
  public:
    using Clock = AlarmBoard::Clock;
    using Listener = std::function<void(const AlarmTransition&)>;

    // The history keeps the newest transitions, at most this many.
    static constexpr std::size_t HISTORY_KEPT = 1000;

    // limits: read from file, whose name reload reads again (empty: reload has nothing to read).
    AlarmMonitor(Limits limits, std::filesystem::path file, Clock clock);

    // Every transition, as it happens.
    void add_listener(Listener listener);

    // Reads the file again: nullopt when its limits now rule (the active set kept when it still
    // has one of that name), else the one line that says why not; the limits stay as they were.
    std::optional<std::string> reload();
    // false for a name that is not a set of the file.
    bool switch_set(const std::string& name);
    const Limits& limits() const { return limits_; }
    const LimitSet& active_set() const { return limits_.active_set(); }
    void set_passes(std::optional<std::vector<PassWindow>> passes);

    void beacon(const Reading& r);
    void link(bool up, RxTime time);
    // The watchdogs up to now, and the shelvings that ended.
    void advance(RxTime now);

    bool acknowledge(const std::string& rule, std::string operator_name, std::string comment);
    bool shelve(const std::string& rule, RxTime until, std::string operator_name,
                std::string comment);
    bool unshelve(const std::string& rule, std::string operator_name);

    std::vector<Alarm> active() const { return board_.active(); }
    std::size_t unacknowledged() const { return board_.unacknowledged(); }
    const std::deque<AlarmTransition>& history() const { return history_; }
    // Whether a red alarm rose since the monitor began.
    bool red_rose() const { return red_rose_; }

  private:
    void settle();
    void tell(std::vector<AlarmTransition>& transitions);

    Limits limits_;
    std::filesystem::path file_;
    Clock clock_;
    AlarmJudge judge_;
    AlarmBoard board_;
    std::vector<Listener> listeners_;
    std::deque<AlarmTransition> history_;
    bool red_rose_ = false;
    // Reused from call to call: judging a beacon allocates nothing while nothing changes.
    std::vector<Condition> conditions_;
    std::vector<AlarmTransition> transitions_;
};

}  // namespace talvori
