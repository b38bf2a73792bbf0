/*
 * Keeps one alarm per rule and turns the judge's conditions, acknowledgements and shelvings into
 * transitions appended to the caller's vector. apply, acknowledge, shelve, unshelve and expire
 * each pick the next state, then pass every change through move, which records the alarm as it was
 * before updating it. move asks notice_allowed, which keeps a deque of recent notice times per
 * rule to enforce the rate cap. Conditions carry their own time; acknowledge, shelve and unshelve
 * use the injected clock, and expire stamps the shelving's own end.
 */
#include "alarm_board.hpp"

#include <algorithm>
#include <chrono>

namespace talvori {

// The normal case breaks out to the fallback return, so any value outside the enumerators also
// reads as normal.
std::string_view alarm_state_name(AlarmState s) {
    switch (s) {
        case AlarmState::unacknowledged:
            return "unacknowledged";
        case AlarmState::acknowledged:
            return "acknowledged";
        case AlarmState::returned_unacknowledged:
            return "returned_unacknowledged";
        case AlarmState::shelved:
            return "shelved";
        case AlarmState::normal:
            break;
    }
    return "normal";
}

AlarmBoard::AlarmBoard(RateCap cap, Clock clock) : cap_(cap), clock_(std::move(clock)) {}

// A notifications count of zero or less turns limiting off. The window is cap_.minutes rounded to
// milliseconds (0.5 gives 30000 ms). Times at or before t minus the window are dropped. With
// notifications 3, a fourth notice inside the window is refused and not recorded, so refused
// notices do not extend the window.
bool AlarmBoard::notice_allowed(const std::string& rule, RxTime t) {
    if (cap_.notifications <= 0) return true;
    std::deque<RxTime>& sent = notices_[rule];
    const auto window = std::chrono::round<std::chrono::milliseconds>(
        std::chrono::duration<double>(cap_.minutes * 60));
    while (!sent.empty() && sent.front() <= t - window) sent.pop_front();
    if (sent.size() >= static_cast<std::size_t>(cap_.notifications)) return false;
    sent.push_back(t);
    return true;
}

// The transition takes from, value, worst, highest and the operator fields before state and
// changed are overwritten, so callers must finish updating the alarm before calling move.
void AlarmBoard::move(Alarm& a, AlarmState to, RxTime t, std::vector<AlarmTransition>& out) {
    AlarmTransition tr{.rule = a.rule,
                       .from = a.state,
                       .to = to,
                       .severity = a.severity,
                       .highest = a.highest,
                       .time = t,
                       .raised = a.raised,
                       .value = a.value,
                       .worst = a.worst,
                       .operator_name = a.operator_name,
                       .comment = a.comment,
                       .detail = a.detail};
    // Only a move into unacknowledged can be a notice, and the short-circuit keeps every other
    // move from using up the rate cap.
    tr.notice = to == AlarmState::unacknowledged && notice_allowed(a.rule, t);
    a.state = to;
    a.changed = t;
    out.push_back(std::move(tr));
}

void AlarmBoard::apply(const Condition& c, std::vector<AlarmTransition>& out) {
    auto it = alarms_.find(c.rule);
    if (it == alarms_.end()) {
        // A clear for a rule never seen creates no entry; any other unknown rule is inserted as
        // normal and then judged.
        if (c.severity == Severity::normal) return;
        it = alarms_.emplace(std::string(c.rule), Alarm{.rule = std::string(c.rule)}).first;
    }
    Alarm& a = it->second;
    const bool was_active = a.severity != Severity::normal;
    const Severity before = a.severity;
    a.severity = c.severity;
    if (!c.detail.empty()) a.detail = c.detail;
    // Only an active alarm yields a transition on clearing; a shelved one keeps its state with its
    // severity now normal.
    if (c.severity == Severity::normal) {
        if (!was_active) return;
        a.value = c.value;
        switch (a.state) {
            case AlarmState::unacknowledged:
                return move(a, AlarmState::returned_unacknowledged, c.time, out);
            case AlarmState::acknowledged:
                return move(a, AlarmState::normal, c.time, out);
            default:  // shelved: it stays shelved, quietly
                return;
        }
    }
    // Worse means further out on the alarm's side: with low_side a value of 3.1 beats a worst of
    // 3.4, otherwise 3.4 beats 3.1.
    const bool worse_value = a.low_side ? c.value < a.worst : c.value > a.worst;
    if (!was_active &&
        (a.state == AlarmState::normal || a.state == AlarmState::returned_unacknowledged)) {
        // A new alarm (or one that came back before it was acknowledged).
        if (a.state == AlarmState::normal) {
            // A fresh episode resets its data; a returned_unacknowledged alarm keeps its raised
            // time, highest and worst, so the episode goes on.
            a.raised = c.time;
            a.highest = Severity::normal;
            a.low_side = c.low_side;
            a.worst = c.value;
            a.operator_name.clear();
            a.comment.clear();
        }
        a.value = c.value;
        if (worse_value) a.worst = c.value;
        a.highest = std::max(a.highest, c.severity);
        a.detail = c.detail;
        return move(a, AlarmState::unacknowledged, c.time, out);
    }
    a.value = c.value;
    if (worse_value) a.worst = c.value;
    // Compared before highest is raised, so reaching again a level already seen (red, yellow, red)
    // does not make it unacknowledged again.
    const bool worse = c.severity > a.highest;
    a.highest = std::max(a.highest, c.severity);
    if (a.state == AlarmState::shelved) return;
    // A change of severity while active: acknowledged again only for what was acknowledged.
    const AlarmState to = worse ? AlarmState::unacknowledged : a.state;
    // A change of severity alone still gives a transition in the same state: an acknowledged alarm
    // going from red to yellow stays acknowledged.
    if (c.severity != before || to != a.state) move(a, to, c.time, out);
}

// The operator fields are stored before move so that the transition carries them.
bool AlarmBoard::acknowledge(std::string_view rule, std::string operator_name, std::string comment,
                             std::vector<AlarmTransition>& out) {
    const auto it = alarms_.find(rule);
    if (it == alarms_.end()) return false;
    Alarm& a = it->second;
    AlarmState to;
    if (a.state == AlarmState::unacknowledged)
        to = AlarmState::acknowledged;
    else if (a.state == AlarmState::returned_unacknowledged)
        to = AlarmState::normal;
    else
        return false;
    a.operator_name = std::move(operator_name);
    a.comment = std::move(comment);
    move(a, to, clock_(), out);
    return true;
}

// Any rule name is accepted and gets an entry if unknown. Shelving an alarm that is already
// shelved only updates the end and the operator fields, with no transition.
bool AlarmBoard::shelve(std::string_view rule, RxTime until, std::string operator_name,
                        std::string comment, std::vector<AlarmTransition>& out) {
    const RxTime now = clock_();
    if (until <= now) return false;
    auto it = alarms_.find(rule);
    if (it == alarms_.end())
        it = alarms_.emplace(std::string(rule), Alarm{.rule = std::string(rule)}).first;
    Alarm& a = it->second;
    a.shelved_until = until;
    a.operator_name = std::move(operator_name);
    a.comment = std::move(comment);
    if (a.state != AlarmState::shelved) move(a, AlarmState::shelved, now, out);
    return true;
}

// If the condition still holds, the alarm restarts as a new episode at t from the current value
// and severity, with raised, worst and highest reset.
void AlarmBoard::unshelve_at(Alarm& a, RxTime t, std::vector<AlarmTransition>& out) {
    a.shelved_until.reset();
    const bool active = a.severity != Severity::normal;
    if (active) {
        a.raised = t;
        a.worst = a.value;
        a.highest = a.severity;
    }
    move(a, active ? AlarmState::unacknowledged : AlarmState::normal, t, out);
}

bool AlarmBoard::unshelve(std::string_view rule, std::string operator_name,
                          std::vector<AlarmTransition>& out) {
    const auto it = alarms_.find(rule);
    if (it == alarms_.end() || it->second.state != AlarmState::shelved) return false;
    it->second.operator_name = std::move(operator_name);
    it->second.comment.clear();
    unshelve_at(it->second, clock_(), out);
    return true;
}

void AlarmBoard::expire(RxTime now, std::vector<AlarmTransition>& out) {
    for (auto& [rule, a] : alarms_) {
        // Stamped with the shelving's end rather than now, so a late call to expire still dates
        // the transition to when the shelving ended.
        if (a.state == AlarmState::shelved && a.shelved_until && *a.shelved_until <= now) {
            a.operator_name.clear();
            a.comment.clear();
            unshelve_at(a, *a.shelved_until, out);
        }
    }
}

// Shelved alarms are included; the map gives the rule-name order.
std::vector<Alarm> AlarmBoard::active() const {
    std::vector<Alarm> list;
    for (const auto& [rule, a] : alarms_)
        if (a.state != AlarmState::normal) list.push_back(a);
    return list;
}

// Both states still wait for an operator.
std::size_t AlarmBoard::unacknowledged() const {
    return static_cast<std::size_t>(
        std::count_if(alarms_.begin(), alarms_.end(), [](const auto& e) {
            return e.second.state == AlarmState::unacknowledged ||
                   e.second.state == AlarmState::returned_unacknowledged;
        }));
}

}  // namespace talvori
