/*
 * Checks the retry schedule: waits start at Backoff::FIRST and double under jitter to just below
 * Backoff::LONGEST, reset restarts the sequence, and differently seeded instances do not wait in
 * step.
 */
#include "backoff.hpp"

#include <gtest/gtest.h>

namespace talvori {
namespace {

using std::chrono::milliseconds;

TEST(Backoff, WaitsGrowFromFiveSecondsToTenMinutesWithJitter) {
    for (std::uint64_t seed = 0; seed < 50; ++seed) {
        Backoff backoff(seed);
        milliseconds previous{0};
        for (int n = 0; n < 20; ++n) {
            const milliseconds wait = backoff.next();
            EXPECT_GE(wait, Backoff::FIRST);
            EXPECT_LT(wait, Backoff::LONGEST);
            // Doubling outgrows the jitter: every wait exceeds the one before until the ceiling.
            if (n < 7) {
                EXPECT_GT(wait, previous) << "failure " << n;
            }
            previous = wait;
        }
        // After twenty failures the wait sits at the ceiling, with jitter taking at most a fifth
        // off it.
        EXPECT_GE(previous, Backoff::LONGEST * 4 / 5);
        backoff.reset();
        // After reset, the first wait again adds less than a quarter of jitter to FIRST.
        EXPECT_LT(backoff.next(), Backoff::FIRST * 5 / 4);
    }
}

TEST(Backoff, StationsThatFailTogetherDoNotRetryTogether) {
    Backoff a(1), b(2);
    int same = 0;
    for (int n = 0; n < 10; ++n) same += a.next() == b.next() ? 1 : 0;
    // Up to two equal waits by chance are tolerated.
    EXPECT_LT(same, 3);
}

}  // namespace
}  // namespace talvori
