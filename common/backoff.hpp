#pragma once
// Exponential back-off with jitter for a link that keeps failing: the n-th consecutive failure
// waits a random time in [b, 1.25 b) with b = 5 s * 2^(n-1), b at most 8 minutes, so the waits
// grow from 5 s to at most 10 minutes, and stations that failed together do not retry together.
#include <chrono>
#include <cstdint>
#include <functional>
#include <random>

namespace talvori {

// The time now, UTC milliseconds since the epoch; injected so that tests move it by hand.
using MsClock = std::function<std::int64_t()>;
std::int64_t system_now_ms();

class Backoff {
  public:
    static constexpr std::chrono::milliseconds FIRST{5000};
    static constexpr std::chrono::milliseconds LONGEST{600000};

    explicit Backoff(std::uint64_t seed = std::random_device{}());

    // The wait after one more consecutive failure.
    std::chrono::milliseconds next();
    // A success: the next failure waits FIRST again.
    void reset() { failures_ = 0; }
    int failures() const { return failures_; }

  private:
    int failures_ = 0;
    std::mt19937_64 random_;
};

}  // namespace talvori
