#pragma once
// The judge: from beacons, the link's state and the predicted passes, the conditions of a limit
// set, each rule normal, yellow or red. It has no clock: time comes with what it is given, so the
// same beacons judged live or replayed from the archive give the same conditions.
//
// Limits: a level rises after `persistence` consecutive beacons beyond a limit (to the mildest
// level of that run) and falls at once when the value is back inside a limit by more than the
// deadband (a value hovering on a limit raises one alarm, not one per crossing).
// Events: a reboot, a changed EPS mask, a changed beacon type hold for the beacon that shows them;
// the battery trend holds while the battery falls faster than the rule's slope over its hours.
// Watchdogs: the link down, or no beacon, for longer than the rule's time while a pass is
// predicted; with no prediction, staleness counts while the link is up and says so, and the
// link-down rule is not judged.
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "alarm_values.hpp"
#include "limits.hpp"

namespace talvori {

// The rules that are not values of the beacon.
inline constexpr std::string_view RULE_REBOOT = "reboot";
inline constexpr std::string_view RULE_EPS_MASK_CHANGE = "eps_mask_change";
inline constexpr std::string_view RULE_BEACON_TYPE_CHANGE = "beacon_type_change";
inline constexpr std::string_view RULE_BATTERY_TREND = "battery_trend";
inline constexpr std::string_view RULE_LINK_DOWN = "link_down";
inline constexpr std::string_view RULE_STALE = "stale";

// A rule's condition changed at time. value is what made it (for a watchdog the seconds it has
// lasted); low_side: a lower value is worse.
struct Condition {
    std::string_view rule;
    Severity severity = Severity::normal;
    RxTime time{};
    double value = 0;
    bool low_side = false;
    std::string detail{};
};

// A predicted pass: the satellite above the minimum elevation from rise to set.
struct PassWindow {
    RxTime rise{}, set{};
};

class AlarmJudge {
  public:
    explicit AlarmJudge(LimitSet set);

    // Another limit set from time on: the levels of the rules it keeps stay until the next beacon
    // judges them; the conditions of the rules it drops return to normal.
    void set_limits(LimitSet set, RxTime time, std::vector<Condition>& out);
    const LimitSet& limits() const { return set_; }
    // The predicted passes, in time order; nullopt: no prediction (no elements).
    void set_passes(std::optional<std::vector<PassWindow>> passes);

    // The watchdogs' conditions up to time, then the beacon's. A beacon heard again (the same
    // boot count, uptime and beacon id as the last one) changes nothing.
    void beacon(const Reading& r, std::vector<Condition>& out);
    // The link came up or went down at time.
    void link(bool up, RxTime time, std::vector<Condition>& out);
    // The watchdogs' conditions that change up to time.
    void advance(RxTime time, std::vector<Condition>& out);

  private:
    struct ValueState {
        Severity level = Severity::normal;
        int run = 0;  // consecutive beacons beyond the level
        Severity run_level = Severity::normal;
    };
    struct Watch {
        bool active = false;
        RxTime until{};  // when it ends by itself (the pass sets)
    };

    void judge_value(ValueId id, const Limit& limit, const ValueSpan& v, RxTime t,
                     std::vector<Condition>& out);
    void judge_events(const Reading& r, std::vector<Condition>& out);
    void judge_trend(const Reading& r, std::vector<Condition>& out);
    // The detail is made only when the event begins: most beacons change nothing.
    template <class Detail>
    void event(std::string_view rule, const std::optional<EventRule>& rule_of, bool holds,
               bool& active, RxTime t, double value, const Detail& detail,
               std::vector<Condition>& out, bool low_side = false);
    // When a watchdog measured from since rises, not before from, and when its pass sets.
    std::optional<PassWindow> next_rise(RxTime since, double seconds, RxTime from) const;
    void start(RxTime t);
    void clear(Watch& w, std::string_view rule, RxTime since, RxTime t,
               std::vector<Condition>& out);
    void rebase_trend();

    LimitSet set_;
    std::optional<std::vector<PassWindow>> passes_;
    std::array<ValueState, VALUE_COUNT> values_{};
    std::optional<Reading> last_;
    bool reboot_ = false, eps_changed_ = false, type_changed_ = false, trend_ = false;
    // The battery over the trend rule's hours: (hours since origin_, mV) and their sums.
    std::deque<std::pair<double, double>> battery_;
    double sx_ = 0, sy_ = 0, sxx_ = 0, sxy_ = 0;
    std::size_t dropped_ = 0;  // points left since the sums were last made afresh
    RxTime origin_{};
    bool started_ = false;
    RxTime now_{};
    RxTime last_beacon_{};
    std::optional<bool> link_up_;  // unknown until told
    RxTime link_since_{};
    Watch stale_, link_down_;
};

}  // namespace talvori
