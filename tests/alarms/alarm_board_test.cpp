/*
 * These tests drive an AlarmBoard with a fixture clock. Each condition() call moves the fixture's
 * time forward one second and applies a low-side condition for one rule, battery_mv unless another
 * is named. The board appends the transitions it makes to out. log() turns those transitions into
 * "from>to" text and then clears them, so a test can check the whole path of states the board
 * took.
 */
#include "alarm_board.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace talvori {
namespace {

using namespace std::chrono_literals;

// A fixed start time; every expected time is counted from it.
const RxTime T0 = RxTime(std::chrono::milliseconds(1'800'000'000'000));

class Board : public testing::Test {
  protected:
    RxTime now = T0;
    // The lambda reads now each time it is called, so acknowledgements are stamped with the
    // fixture's current time.
    AlarmBoard board{RateCap{}, [this] { return now; }};
    std::vector<AlarmTransition> out;

    void condition(Severity s, double value, std::string_view rule = "battery_mv") {
        // The time moves before the condition is applied, so the first condition is at T0 + 1s.
        // ShelvedUntilItExpires relies on that.
        now += 1s;
        board.apply({.rule = rule, .severity = s, .time = now, .value = value, .low_side = true},
                    out);
    }
    // The states the transitions went through, as "from>to".
    std::string log() {
        std::string text;
        for (const AlarmTransition& t : out)
            text += std::string(alarm_state_name(t.from)) + ">" +
                    std::string(alarm_state_name(t.to)) + " ";
        out.clear();
        return text;
    }
};

// Acknowledging appends a second transition that carries the operator, the comment and the current
// time. Once the condition has cleared, nothing is left to acknowledge, so acknowledge returns
// false.
TEST_F(Board, AcknowledgedThenCleared) {
    condition(Severity::yellow, 3400);
    EXPECT_TRUE(board.acknowledge("battery_mv", "ana", "known, charging soon", out));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1].operator_name, "ana");
    EXPECT_EQ(out[1].comment, "known, charging soon");
    EXPECT_EQ(out[1].time, now);
    condition(Severity::normal, 3600);
    EXPECT_EQ(log(), "normal>unacknowledged unacknowledged>acknowledged acknowledged>normal ");
    EXPECT_FALSE(board.acknowledge("battery_mv", "ana", "", out));
}

// An alarm that clears before it is acknowledged goes to returned_unacknowledged, and a new breach
// sends it back. Acknowledging the returned alarm takes it to normal and removes it from active().
TEST_F(Board, ReturnedUnacknowledgedComesBackOrIsAcknowledged) {
    condition(Severity::yellow, 3400);
    condition(Severity::normal, 3600);
    condition(Severity::yellow, 3450);
    condition(Severity::normal, 3600);
    EXPECT_TRUE(board.acknowledge("battery_mv", "", "", out));
    EXPECT_EQ(log(),
              "normal>unacknowledged unacknowledged>returned_unacknowledged "
              "returned_unacknowledged>unacknowledged unacknowledged>returned_unacknowledged "
              "returned_unacknowledged>normal ");
    EXPECT_TRUE(board.active().empty());
}

// A worse severity asks for acknowledgement again. value follows the latest reading (3350), while
// worst and highest keep 3200 and red.
TEST_F(Board, WorseSeverityAsksForAcknowledgementAgainAndKeepsTheWorstValue) {
    condition(Severity::yellow, 3400);
    board.acknowledge("battery_mv", "ana", "", out);
    condition(Severity::red, 3200);
    condition(Severity::yellow, 3350);
    EXPECT_EQ(log(),
              "normal>unacknowledged unacknowledged>acknowledged acknowledged>unacknowledged "
              "unacknowledged>unacknowledged ");
    const std::vector<Alarm> active = board.active();
    ASSERT_EQ(active.size(), 1u);
    EXPECT_EQ(active[0].value, 3350);
    EXPECT_EQ(active[0].worst, 3200);
    EXPECT_EQ(active[0].highest, Severity::red);
}

// A shelve end time in the past is refused. The alarm is shelved at T0 + 1s until T0 + 1s + 1h.
// Expiring at now + 30min comes before that end, so nothing changes.
TEST_F(Board, ShelvedUntilItExpires) {
    condition(Severity::red, 3200);
    EXPECT_FALSE(board.shelve("battery_mv", now - 1s, "ana", "", out));
    EXPECT_TRUE(board.shelve("battery_mv", now + 1h, "ana", "sensor fault", out));
    condition(Severity::normal, 3600);  // quiet while shelved
    condition(Severity::red, 3100);
    board.expire(now + 30min, out);
    EXPECT_EQ(log(), "normal>unacknowledged unacknowledged>shelved ");
    board.expire(now + 2h, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].to, AlarmState::unacknowledged);  // the condition still holds
    EXPECT_EQ(out[0].time, T0 + 1s + 1h);              // when the shelving ended
    out.clear();
    // Shelved while normal, it comes back normal.
    condition(Severity::normal, 3600);
    board.acknowledge("battery_mv", "", "", out);
    board.shelve("battery_mv", now + 1min, "", "", out);
    // Expiring at exactly the shelve end time ends the shelving.
    board.expire(now + 1min, out);
    EXPECT_EQ(log(),
              "unacknowledged>returned_unacknowledged returned_unacknowledged>normal "
              "normal>shelved shelved>normal ");
}

// Each loop raises a yellow alarm, clears it and acknowledges it, but only two of the five raises
// carry a notice. The alarm on rssi_dbm adds a third because each rule has its own cap. The
// earlier notices came at T0 + 1s and T0 + 3s, so the raise at T0 + 10min + 12s is outside their
// ten-minute window and gets a notice again.
TEST_F(Board, RateCapLimitsNoticesPerRule) {
    board.set_rate_cap({.notifications = 2, .minutes = 10});
    int notices = 0;
    for (int i = 0; i < 5; ++i) {
        condition(Severity::yellow, 3400);
        condition(Severity::normal, 3600);
        board.acknowledge("battery_mv", "", "", out);
    }
    condition(Severity::yellow, 3400, "rssi_dbm");  // another rule has its own cap
    for (const AlarmTransition& t : out) notices += t.notice ? 1 : 0;
    EXPECT_EQ(notices, 3);
    out.clear();
    now += 10min;
    condition(Severity::yellow, 3400);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_TRUE(out[0].notice);
}

}  // namespace
}  // namespace talvori
