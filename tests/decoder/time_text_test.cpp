#include "time_text.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "test_support.hpp"

namespace talvori {
namespace {

using namespace std::chrono;

RxTime at(sys_days day, milliseconds offset = {}) {
    return RxTime{day} + offset;
}

TEST(TimeText, UtcDatesByTheCalendar) {
    struct Case {
        RxTime t;
        const char* text;
    };
    for (const auto& c : {
             Case{RxTime{}, "1970-01-01 00:00:00 UTC"},
             Case{RxTime{-1ms}, "1969-12-31 23:59:59 UTC"},  // seconds are cut, also before 1970
             Case{at(year{2024} / 2 / 29, 23h + 59min + 59s + 999ms), "2024-02-29 23:59:59 UTC"},
             Case{at(year{2000} / 2 / 29), "2000-02-29 00:00:00 UTC"},
             Case{at(year{1900} / 2 / 28, 24h), "1900-03-01 00:00:00 UTC"},
             Case{at(year{2100} / 2 / 28, 24h), "2100-03-01 00:00:00 UTC"},
             Case{at(year{2025} / 1 / 1, -1ms), "2024-12-31 23:59:59 UTC"},
             Case{at(year{1600} / 2 / 29, 12h), "1600-02-29 12:00:00 UTC"},
             Case{at(year{9999} / 12 / 31, 24h - 1ms), "9999-12-31 23:59:59 UTC"},
             Case{at(year{10000} / 1 / 1), "10000-01-01 00:00:00 UTC"},
             Case{at(year{0} / 1 / 1), "0000-01-01 00:00:00 UTC"},
             Case{at(year{0} / 1 / 1, -1ms), "-001-12-31 23:59:59 UTC"},
         }) {
        EXPECT_EQ(format_time_utc(c.t), c.text);
    }
}

// Runs the cases in another zone, then goes back to the tests' zone. The zone offset is kept
// for the minute last asked for, so every case takes a minute of its own.
class LocalTime : public ::testing::Test {
  protected:
    static void use_zone(const char* tz) {
        setenv("TZ", tz, 1);
        tzset();
    }
    void TearDown() override { use_zone("BRT3"); }
};

TEST_F(LocalTime, FollowsDaylightSavingChanges) {
    use_zone("CET-1CEST,M3.5.0,M10.5.0/3");
    // Summer time begins 2026-03-29 01:00 UTC and ends 2026-10-25 01:00 UTC.
    EXPECT_EQ(format_time_local(at(year{2026} / 3 / 29, 59min + 59s)), "2026-03-29 01:59:59 Local");
    EXPECT_EQ(format_time_local(at(year{2026} / 3 / 29, 1h)), "2026-03-29 03:00:00 Local");
    EXPECT_EQ(format_time_local(at(year{2026} / 10 / 25, 59min + 59s)),
              "2026-10-25 02:59:59 Local");
    EXPECT_EQ(format_time_local(at(year{2026} / 10 / 25, 1h)), "2026-10-25 02:00:00 Local");
    // Across midnight and the year's end in local time only.
    EXPECT_EQ(format_time_local(at(year{2026} / 12 / 31, 23h + 30min)),
              "2027-01-01 00:30:00 Local");
}

TEST_F(LocalTime, OffsetsOfMinutesAndSeconds) {
    use_zone("IST-5:30");
    EXPECT_EQ(format_time_local(at(year{2026} / 9 / 6, 18h + 29min + 59s)),
              "2026-09-06 23:59:59 Local");
    // A zone 3:06:28 behind UTC that changes to 3:00 behind at 00:00:30 local time: the change
    // falls inside the minute 03:06 UTC.
    use_zone("LMT3:06:28BRT3,M1.1.0/0:00:30,M12.5.0/23");
    const RxTime change = at(year{2026} / 1 / 4, 3h + 6min + 58s);
    EXPECT_EQ(format_time_local(change - 1s), "2026-01-04 00:00:29 Local");
    EXPECT_EQ(format_time_local(change), "2026-01-04 00:06:58 Local");
    EXPECT_EQ(format_time_local(change - 1s), "2026-01-04 00:00:29 Local");
}

}  // namespace
}  // namespace talvori
