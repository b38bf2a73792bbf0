#pragma once
// Passes: beacons grouped by time, a new pass beginning after more than 20 minutes of silence.
#include <cstdint>
#include <vector>

namespace talvori {

inline constexpr std::int64_t PASS_GAP_MS = 20 * 60 * 1000;

struct Pass {
    std::int64_t start_ms = 0, end_ms = 0;  // first and last beacon
    std::int64_t beacons = 0, receptions = 0;
    int battery_min_mv = 0, battery_max_mv = 0, battery_last_mv = 0;

    std::int64_t duration_ms() const { return end_ms - start_ms; }
    bool operator==(const Pass&) const = default;
};

// Builds passes from beacons taken oldest first.
class PassBuilder {
  public:
    void add(std::int64_t time_ms, int battery_mv, std::int64_t receptions);
    // The passes so far, the open one included.
    const std::vector<Pass>& passes() const { return passes_; }

  private:
    std::vector<Pass> passes_;
};

}  // namespace talvori
