#pragma once
// Beacons as a ground station hears them over the years: passes of about ten minutes with a
// beacon every ten seconds or so, several passes a day, the battery charging in sunlight and
// draining in eclipse, the uplink RSSI following the elevation (sometimes 0, not available), an
// occasional reboot. Reproducible: the same seed gives the same beacons.
#include <cstdint>

#include "beacon_builder.hpp"

namespace talvori::tools {

class PassBeacons {
  public:
    explicit PassBeacons(std::int64_t first_ms, std::uint32_t seed = 20260906);

    // The next beacon's reception time (UTC milliseconds) and its AX.25 frame.
    struct Heard {
        std::int64_t ms = 0;
        Bytes frame;
    };
    Heard next();

  private:
    std::uint32_t random();
    int range(int lo, int hi);
    void begin_pass();

    std::uint32_t state_;
    std::int64_t ms_;       // the current beacon's time
    std::int64_t boot_ms_;  // when the satellite last booted
    std::int64_t pass_end_ms_ = 0;
    std::int64_t pass_begin_ms_ = 0;
    std::uint16_t bootcount_ = 1;
    std::uint8_t beacon_id_ = 0;
    std::uint16_t cmd_heard_ = 0;
    double battery_mv_ = 7900;
};

}  // namespace talvori::tools
