#pragma once
// The alarms as ISA-18.2 keeps them, one per rule:
//
//   normal --condition--> unacknowledged --ack--> acknowledged --clears--> normal
//   unacknowledged --clears--> returned (to normal, unacknowledged) --ack--> normal
//   returned --condition--> unacknowledged;  acknowledged --worse severity--> unacknowledged
//   any --shelve--> shelved --expires or unshelve--> unacknowledged (condition holds) or normal
//
// Every change of state, or of severity while active, is a transition. A transition to
// unacknowledged is a notice (for the desktop), unless the rule has had as many notices as the
// rate cap allows in its window. Acknowledging and shelving are stamped by the injected clock;
// conditions carry their own time.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "alarm_judge.hpp"
#include "limits.hpp"

namespace talvori {

enum class AlarmState : std::uint8_t {
    normal = 0,
    unacknowledged = 1,
    acknowledged = 2,
    returned_unacknowledged = 3,
    shelved = 4,
};

std::string_view alarm_state_name(AlarmState s);

struct Alarm {
    std::string rule{};
    AlarmState state = AlarmState::normal;
    Severity severity = Severity::normal;  // of the condition now (normal once it cleared)
    Severity highest = Severity::normal;   // the highest while the alarm lasted
    RxTime raised{}, changed{};
    double value = 0;  // what raised it, or last changed its severity
    double worst = 0;  // the worst value while it lasted
    bool low_side = false;
    std::string detail{};
    std::optional<RxTime> shelved_until{};
    std::string operator_name{}, comment{};  // of the last acknowledgement or shelving
};

struct AlarmTransition {
    std::string rule{};
    AlarmState from = AlarmState::normal, to = AlarmState::normal;
    Severity severity = Severity::normal;  // the condition's at the transition
    Severity highest = Severity::normal;
    RxTime time{};
    RxTime raised{};
    double value = 0;
    double worst = 0;
    std::string operator_name{}, comment{}, detail{};
    bool notice = false;  // a notice for the operator, within the rate cap
};

class AlarmBoard {
  public:
    using Clock = std::function<RxTime()>;

    AlarmBoard(RateCap cap, Clock clock);

    void set_rate_cap(RateCap cap) { cap_ = cap; }

    void apply(const Condition& c, std::vector<AlarmTransition>& out);
    // false when the rule has nothing to acknowledge.
    bool acknowledge(std::string_view rule, std::string operator_name, std::string comment,
                     std::vector<AlarmTransition>& out);
    // Shelves the rule's alarm until the instant; false for an unknown rule or a past instant.
    bool shelve(std::string_view rule, RxTime until, std::string operator_name, std::string comment,
                std::vector<AlarmTransition>& out);
    bool unshelve(std::string_view rule, std::string operator_name,
                  std::vector<AlarmTransition>& out);
    // Shelvings that ended by now.
    void expire(RxTime now, std::vector<AlarmTransition>& out);

    // The alarms not normal, by rule name.
    std::vector<Alarm> active() const;
    std::size_t unacknowledged() const;

  private:
    void move(Alarm& a, AlarmState to, RxTime t, std::vector<AlarmTransition>& out);
    bool notice_allowed(const std::string& rule, RxTime t);
    void unshelve_at(Alarm& a, RxTime t, std::vector<AlarmTransition>& out);

    RateCap cap_;
    Clock clock_;
    std::map<std::string, Alarm, std::less<>> alarms_;
    std::map<std::string, std::deque<RxTime>, std::less<>> notices_;
};

}  // namespace talvori
