// Passes: more than 20 minutes of silence begins a new pass; exactly 20 minutes does not.
#include "passes.hpp"

#include <gtest/gtest.h>

namespace talvori {
namespace {

TEST(Passes, AGapOfMoreThanTwentyMinutesBeginsANewPass) {
    PassBuilder b;
    b.add(0, 7900, 1);
    b.add(PASS_GAP_MS, 7800, 2);  // exactly 20 minutes: same pass
    b.add(2 * PASS_GAP_MS + 1, 7700, 1);
    b.add(2 * PASS_GAP_MS + 60'001, 7750, 1);
    ASSERT_EQ(b.passes().size(), 2u);
    EXPECT_EQ(b.passes()[0], (Pass{.start_ms = 0,
                                   .end_ms = PASS_GAP_MS,
                                   .beacons = 2,
                                   .receptions = 3,
                                   .battery_min_mv = 7800,
                                   .battery_max_mv = 7900,
                                   .battery_last_mv = 7800}));
    EXPECT_EQ(b.passes()[1].duration_ms(), 60'000);
    EXPECT_EQ(b.passes()[1].battery_last_mv, 7750);
    EXPECT_EQ(b.passes()[1].battery_min_mv, 7700);
}

}  // namespace
}  // namespace talvori
