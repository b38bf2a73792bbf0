/*
 * Turns beacons, link changes and the passing of time into conditions for each rule, without a
 * clock of its own: every entry point first calls advance to emit the watchdog changes up to the
 * given time. Value limits use a ValueState per value with run counters and deadbands. Events
 * compare a beacon with the previous one kept in last_. The battery trend fits a least-squares
 * line over a deque of (hours, mV) points with running sums. The stale and link-down watchdogs are
 * Watch records whose rise and end come from next_rise over the predicted passes; with no
 * prediction, staleness is judged against the link alone.
 */
#include "alarm_judge.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace talvori {
namespace {

using Seconds = std::chrono::duration<double>;

// The end of a watchdog that only a beacon or the link can clear.
constexpr RxTime NEVER = RxTime::max();

double seconds_between(RxTime a, RxTime b) {
    return std::chrono::duration_cast<Seconds>(b - a).count();
}

// Rounds to milliseconds: after(t, 1.0004) is t plus 1000 ms.
RxTime after(RxTime t, double seconds) {
    return t + std::chrono::round<std::chrono::milliseconds>(Seconds(seconds));
}

// The level of a value against the limits, each moved inward by margin (0: the limits
// themselves; the deadband: where a level already reached still holds).
Severity low_level(const Limit& l, double v, double margin) {
    // With margin 0, a value of 2.9 against a red_low of 3.0 is red. With a deadband of 0.2 the
    // threshold moves to 3.2, so 3.1 still holds red while the value recovers.
    if (l.red_low && v < *l.red_low + margin) return Severity::red;
    if (l.yellow_low && v < *l.yellow_low + margin) return Severity::yellow;
    return Severity::normal;
}

Severity high_level(const Limit& l, double v, double margin) {
    if (l.red_high && v > *l.red_high - margin) return Severity::red;
    if (l.yellow_high && v > *l.yellow_high - margin) return Severity::yellow;
    return Severity::normal;
}

}  // namespace

AlarmJudge::AlarmJudge(LimitSet set) : set_(std::move(set)) {}

// Advancing first emits the watchdog changes under the old set at their own times. A value whose
// limit is gone, and that was not normal, is reset and reported normal.
void AlarmJudge::set_limits(LimitSet set, RxTime time, std::vector<Condition>& out) {
    advance(time, out);
    set_ = std::move(set);
    for (std::size_t i = 0; i < VALUE_COUNT; ++i) {
        if (set_.limits[i] || values_[i].level == Severity::normal) continue;
        values_[i] = {};
        out.push_back({.rule = VALUE_NAMES[i], .time = time});
    }
    const auto drop = [&](bool kept, bool& active, std::string_view rule) {
        if (kept || !active) return;
        active = false;
        out.push_back({.rule = rule, .time = time});
    };
    drop(set_.reboot.has_value(), reboot_, RULE_REBOOT);
    drop(set_.eps_mask_change.has_value(), eps_changed_, RULE_EPS_MASK_CHANGE);
    drop(set_.beacon_type_change.has_value(), type_changed_, RULE_BEACON_TYPE_CHANGE);
    drop(set_.battery_trend.has_value(), trend_, RULE_BATTERY_TREND);
    drop(set_.stale.has_value(), stale_.active, RULE_STALE);
    drop(set_.link_down.has_value(), link_down_.active, RULE_LINK_DOWN);
}

void AlarmJudge::set_passes(std::optional<std::vector<PassWindow>> passes) {
    passes_ = std::move(passes);
}

// Only the first call counts: it anchors origin_, now_ and last_beacon_ at the first time seen, so
// staleness is measured from the start when no beacon has come yet.
void AlarmJudge::start(RxTime t) {
    if (started_) return;
    started_ = true;
    origin_ = now_ = last_beacon_ = t;
}

void AlarmJudge::beacon(const Reading& r, std::vector<Condition>& out) {
    advance(r.time, out);
    // A repeat still advanced the watchdogs, but it leaves last_beacon_, levels and events
    // untouched.
    if (last_ && last_->bootcount == r.bootcount && last_->uptime_sec == r.uptime_sec &&
        last_->beacon_id == r.beacon_id)
        return;
    // The value reported is the gap in seconds since the previous beacon.
    if (stale_.active) clear(stale_, RULE_STALE, last_beacon_, r.time, out);
    // max keeps last_beacon_ from going back when a beacon arrives out of order.
    last_beacon_ = std::max(last_beacon_, r.time);
    for (std::size_t i = 0; i < VALUE_COUNT; ++i) {
        if (set_.limits[i] && r.values[i].present)
            judge_value(static_cast<ValueId>(i), *set_.limits[i], r.values[i], r.time, out);
    }
    judge_events(r, out);
    judge_trend(r, out);
    last_ = r;
}

void AlarmJudge::judge_value(ValueId id, const Limit& limit, const ValueSpan& v, RxTime t,
                             std::vector<Condition>& out) {
    ValueState& st = values_[static_cast<std::size_t>(id)];
    const Severity low = low_level(limit, v.low, 0), high = high_level(limit, v.high, 0);
    const Severity raw = std::max(low, high);
    Severity next = st.level;
    if (raw > st.level) {
        // run_level keeps the mildest level of the run: yellow, red, red with a persistence of 3
        // rises to yellow.
        st.run_level = st.run == 0 ? raw : std::min(st.run_level, raw);
        if (++st.run >= limit.persistence) next = st.run_level;
    } else {
        st.run = 0;
        // The run restarts, and the level can only fall, to what the limits moved inward by the
        // deadband still hold.
        const Severity held = std::max(low_level(limit, v.low, limit.deadband),
                                       high_level(limit, v.high, limit.deadband));
        next = std::min(st.level, held);
    }
    if (next == st.level) return;
    st.level = next;
    st.run = 0;
    // The side that is out, or, coming back, the side that has a limit nearer the value.
    const bool low_side = low > high || (low == high && (limit.red_low || limit.yellow_low) &&
                                         !(limit.red_high || limit.yellow_high));
    out.push_back({.rule = VALUE_NAMES[static_cast<std::size_t>(id)],
                   .severity = next,
                   .time = t,
                   .value = low_side ? v.low : v.high,
                   .low_side = low_side});
}

template <class Detail>
void AlarmJudge::event(std::string_view rule, const std::optional<EventRule>& rule_of, bool holds,
                       bool& active, RxTime t, double value, const Detail& detail,
                       std::vector<Condition>& out, bool low_side) {
    // A rule missing from the set forces holds to false, so an active flag clears with a normal
    // condition. A condition is emitted only when the flag changes.
    holds = holds && rule_of.has_value();
    if (holds == active) return;
    active = holds;
    out.push_back({.rule = rule,
                   .severity = holds ? rule_of->severity : Severity::normal,
                   .time = t,
                   .value = value,
                   .low_side = low_side,
                   .detail = holds ? detail() : std::string()});
}

void AlarmJudge::judge_events(const Reading& r, std::vector<Condition>& out) {
    const Reading* p = last_ ? &*last_ : nullptr;
    // With no previous beacon, none of the three events can hold.
    const bool reboot = p && (r.bootcount > p->bootcount ||
                              (r.bootcount == p->bootcount && r.uptime_sec < p->uptime_sec));
    event(
        RULE_REBOOT, set_.reboot, reboot, reboot_, r.time, r.bootcount,
        [&] {
            return fmt::format("boot count {} -> {}, uptime {} s -> {} s", p->bootcount,
                               r.bootcount, p->uptime_sec, r.uptime_sec);
        },
        out);
    const bool eps = p && r.eps_mask != p->eps_mask;
    event(
        RULE_EPS_MASK_CHANGE, set_.eps_mask_change, eps, eps_changed_, r.time, r.eps_mask,
        [&] {
            return fmt::format("EPS mask 0x{:02X} -> 0x{:02X} (bits 0x{:02X})", p->eps_mask,
                               r.eps_mask, p->eps_mask ^ r.eps_mask);
        },
        out);
    const bool type = p && r.beacon_type != p->beacon_type;
    event(
        RULE_BEACON_TYPE_CHANGE, set_.beacon_type_change, type, type_changed_, r.time,
        r.beacon_type,
        [&] { return fmt::format("beacon type {} -> {}", p->beacon_type, r.beacon_type); }, out);
}

// Moves origin_ forward to the oldest point's hour and shifts every x by it, so the x values stay
// small. The sums are then rebuilt, which discards the drift from repeated adding and subtracting.
void AlarmJudge::rebase_trend() {
    origin_ = origin_ + std::chrono::round<std::chrono::milliseconds>(
                            std::chrono::duration<double, std::ratio<3600>>(
                                battery_.empty() ? 0.0 : battery_.front().first));
    const double shift = battery_.empty() ? 0.0 : battery_.front().first;
    sx_ = sy_ = sxx_ = sxy_ = 0;
    for (auto& [x, y] : battery_) {
        x -= shift;
        sx_ += x;
        sy_ += y;
        sxx_ += x * x;
        sxy_ += x * y;
    }
    dropped_ = 0;
}

void AlarmJudge::judge_trend(const Reading& r, std::vector<Condition>& out) {
    const ValueSpan& mv = r[ValueId::battery_mv];
    // Passing nullopt forces the trend condition to clear if it was active.
    if (!set_.battery_trend || !mv.present) {
        event(
            RULE_BATTERY_TREND, std::nullopt, false, trend_, r.time, 0,
            [] { return std::string(); }, out);
        return;
    }
    const TrendRule& rule = *set_.battery_trend;
    // Hours since origin_, as a double.
    const double x = std::chrono::duration<double, std::ratio<3600>>(r.time - origin_).count();
    battery_.emplace_back(x, mv.low);
    sx_ += x;
    sy_ += mv.low;
    sxx_ += x * x;
    sxy_ += x * mv.low;
    // Points more than the rule's hours older than the newest leave the sums as they leave the
    // deque.
    while (battery_.front().first < x - rule.hours) {
        const auto [ox, oy] = battery_.front();
        sx_ -= ox;
        sy_ -= oy;
        sxx_ -= ox * ox;
        sxy_ -= ox * oy;
        battery_.pop_front();
        ++dropped_;
    }
    // Sums kept by adding and taking away drift: made afresh once as many points have left as
    // the window holds (amortized, a constant cost per beacon).
    if (dropped_ > battery_.size()) rebase_trend();
    const double n = static_cast<double>(battery_.size());
    // Equal to n squared times the variance of x; it is zero when every point has the same time.
    const double spread = n * sxx_ - sx_ * sx_;
    // A slope over one pass says little: the window must span half the rule's hours.
    const bool judged =
        n >= 3 && battery_.back().first - battery_.front().first >= rule.hours / 2 && spread > 0;
    // For example, the points (0,4000), (1,3990) and (2,3980) give sx 3, sy 11970, sxx 5, sxy
    // 11950 and spread 6, so the slope is (35850-35910)/6 = -10 mV/h. This holds for an
    // mv_per_hour of 5.
    const double slope = judged ? (n * sxy_ - sx_ * sy_) / spread : 0;
    const bool holds = judged && slope < -rule.mv_per_hour;
    event(
        RULE_BATTERY_TREND, EventRule{rule.severity}, holds, trend_, r.time, slope,
        [&] {
            return fmt::format("battery {:.0f} mV/h over {:.1f} h", slope,
                               battery_.back().first - battery_.front().first);
        },
        out, true);
}

void AlarmJudge::link(bool up, RxTime time, std::vector<Condition>& out) {
    advance(time, out);
    // Only a real change moves link_since_. When the link comes up, link-down clears with a value
    // of 0, since since and t are the same time.
    if (link_up_ == up) return;
    link_up_ = up;
    link_since_ = time;
    if (up && link_down_.active) clear(link_down_, RULE_LINK_DOWN, time, time, out);
    // Without a prediction, staleness counts only while the link is up.
    if (!up && stale_.active && !passes_) clear(stale_, RULE_STALE, last_beacon_, time, out);
}

void AlarmJudge::clear(Watch& w, std::string_view rule, RxTime since, RxTime t,
                       std::vector<Condition>& out) {
    w.active = false;
    out.push_back({.rule = rule, .time = t, .value = seconds_between(since, t)});
}

// Only called when passes_ is set. upper_bound skips the passes that set at or before from. For a
// pass rising at 300 s and setting at 1000 s, with since 0 and seconds 600, the watchdog rises at
// 900, giving the window 900 to 1000. A pass setting at 800 instead is skipped, and the next pass
// is tried.
std::optional<PassWindow> AlarmJudge::next_rise(RxTime since, double seconds, RxTime from) const {
    const auto first = std::upper_bound(passes_->begin(), passes_->end(), from,
                                        [](RxTime t, const PassWindow& p) { return t < p.set; });
    for (auto p = first; p != passes_->end(); ++p) {
        const RxTime at = std::max(after(std::max(since, p->rise), seconds), from);
        if (at < p->set) return PassWindow{at, p->set};
    }
    return std::nullopt;
}

// Each round takes the earliest watchdog change at or before to, applies it and moves now_ there.
// Several rises and ends within one call therefore come out in time order, and each candidate is
// worked out from the updated state.
void AlarmJudge::advance(RxTime to, std::vector<Condition>& out) {
    start(to);
    for (;;) {
        // The earliest change of either watchdog up to `to`.
        struct Change {
            Watch* watch;
            std::string_view rule;
            RxTime at, until, since;
            double seconds;
            std::string detail;
        };
        std::optional<Change> next;
        const auto offer = [&](Change c) {
            // The strict comparison gives ties to the first offer, the stale watchdog.
            if (c.at <= to && (!next || c.at < next->at)) next = std::move(c);
        };
        if (set_.stale) {
            const double s = set_.stale->seconds;
            if (stale_.active) {
                offer({&stale_, RULE_STALE, stale_.until, NEVER, last_beacon_, 0, {}});
            } else if (passes_) {
                if (const auto w = next_rise(last_beacon_, s, now_))
                    offer(
                        {&stale_, RULE_STALE, w->rise, w->set, last_beacon_, s,
                         fmt::format("no beacon for {:.0f} min during a predicted pass", s / 60)});
            } else if (link_up_ == true) {
                // Measured from the later of the last beacon and the link coming up, and never
                // before now_, so it cannot rise in the past.
                const RxTime since = std::max(last_beacon_, link_since_);
                offer({&stale_, RULE_STALE, std::max(after(since, s), now_), NEVER, since, s,
                       fmt::format("no beacon for {:.0f} min while the link is up (no elements: "
                                   "judged against the link alone)",
                                   s / 60)});
            }
        }
        if (set_.link_down && passes_) {
            const double s = set_.link_down->seconds;
            if (link_down_.active) {
                offer({&link_down_, RULE_LINK_DOWN, link_down_.until, NEVER, link_since_, 0, {}});
            } else if (link_up_ == false) {
                if (const auto w = next_rise(link_since_, s, now_))
                    offer({&link_down_, RULE_LINK_DOWN, w->rise, w->set, link_since_, s,
                           fmt::format("link down for {:.0f} s during a predicted pass", s)});
            }
        }
        if (!next) break;
        now_ = next->at;
        // An active watchdog chosen here has reached its until, the set of its pass, so it clears.
        if (next->watch->active) {
            clear(*next->watch, next->rule, next->since, next->at, out);
            continue;
        }
        next->watch->active = true;
        next->watch->until = next->until;
        const Severity severity =
            next->watch == &stale_ ? set_.stale->severity : set_.link_down->severity;
        out.push_back({.rule = next->rule,
                       .severity = severity,
                       .time = next->at,
                       .value = seconds_between(next->since, next->at),
                       .detail = std::move(next->detail)});
    }
    // now_ reaches to even when nothing changed, so the next search for a pass starts there.
    now_ = std::max(now_, to);
}

}  // namespace talvori
