/*
 * Joins the limits file, the judge and the board into one interface. Inputs go to the judge, which
 * appends to conditions_; settle feeds those conditions to the board; and tell hands the resulting
 * transitions to the listeners and the bounded history. Operator actions go straight to the board
 * and are told at once. Both scratch vectors are emptied after each use.
 */
#include "alarm_monitor.hpp"

namespace talvori {

// judge_ and board_ come after limits_ and clock_ in declaration order, which these initialisers
// rely on; board_ gets its own copy of the clock.
AlarmMonitor::AlarmMonitor(Limits limits, std::filesystem::path file, Clock clock)
    : limits_(std::move(limits)),
      file_(std::move(file)),
      clock_(std::move(clock)),
      judge_(limits_.active_set()),
      board_(limits_.active_set().rate_cap, clock_) {}

void AlarmMonitor::add_listener(Listener listener) {
    listeners_.push_back(std::move(listener));
}

void AlarmMonitor::tell(std::vector<AlarmTransition>& transitions) {
    for (AlarmTransition& t : transitions) {
        // Latches on any red alarm becoming unacknowledged; nothing shown resets it.
        if (t.to == AlarmState::unacknowledged && t.severity == Severity::red) red_rose_ = true;
        for (const Listener& l : listeners_) l(t);
        history_.push_back(std::move(t));
        // The oldest transition goes first, keeping at most HISTORY_KEPT.
        if (history_.size() > HISTORY_KEPT) history_.pop_front();
    }
    transitions.clear();
}

void AlarmMonitor::settle() {
    for (const Condition& c : conditions_) board_.apply(c, transitions_);
    conditions_.clear();
    tell(transitions_);
}

std::optional<std::string> AlarmMonitor::reload() {
    if (file_.empty()) return "no limits file to read";
    Limits fresh;
    try {
        fresh = load_limits(file_);
    } catch (const LimitsError& e) {
        return e.what();
    }
    // The old active name is kept only if the new file has a set by that name; otherwise the
    // file's own choice stands.
    if (fresh.set_named(limits_.active)) fresh.active = limits_.active;
    limits_ = std::move(fresh);
    // The normal conditions for dropped rules are settled at once, becoming transitions.
    judge_.set_limits(limits_.active_set(), clock_(), conditions_);
    board_.set_rate_cap(limits_.active_set().rate_cap);
    settle();
    return std::nullopt;
}

bool AlarmMonitor::switch_set(const std::string& name) {
    if (!limits_.set_named(name)) return false;
    limits_.active = name;
    judge_.set_limits(limits_.active_set(), clock_(), conditions_);
    board_.set_rate_cap(limits_.active_set().rate_cap);
    settle();
    return true;
}

void AlarmMonitor::set_passes(std::optional<std::vector<PassWindow>> passes) {
    judge_.set_passes(std::move(passes));
}

void AlarmMonitor::beacon(const Reading& r) {
    judge_.beacon(r, conditions_);
    // Settles only when the beacon changed something, keeping the common path cheap.
    if (!conditions_.empty()) settle();
}

void AlarmMonitor::link(bool up, RxTime time) {
    judge_.link(up, time, conditions_);
    settle();
}

void AlarmMonitor::advance(RxTime now) {
    judge_.advance(now, conditions_);
    settle();
    // Expiry runs after the conditions are applied, so an alarm unshelved at now sees the
    // condition as it stands at now.
    board_.expire(now, transitions_);
    tell(transitions_);
}

bool AlarmMonitor::acknowledge(const std::string& rule, std::string operator_name,
                               std::string comment) {
    const bool done =
        board_.acknowledge(rule, std::move(operator_name), std::move(comment), transitions_);
    tell(transitions_);
    return done;
}

bool AlarmMonitor::shelve(const std::string& rule, RxTime until, std::string operator_name,
                          std::string comment) {
    const bool done =
        board_.shelve(rule, until, std::move(operator_name), std::move(comment), transitions_);
    tell(transitions_);
    return done;
}

bool AlarmMonitor::unshelve(const std::string& rule, std::string operator_name) {
    const bool done = board_.unshelve(rule, std::move(operator_name), transitions_);
    tell(transitions_);
    return done;
}

}  // namespace talvori
