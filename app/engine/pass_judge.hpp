#pragma once
// Each heard pass of the archive beside the pass its elements predicted: beacons heard of those
// expected, the elevation at the first and the last heard beacon, and how far the heard times lie
// from the predicted AOS and LOS. A past reception is judged against the elements in force then:
// the newest set whose epoch is not after the pass's first beacon, else the oldest set.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "archive_reader.hpp"
#include "beacon_history.hpp"
#include "elements.hpp"
#include "pass_search.hpp"
#include "passes.hpp"
#include "sky.hpp"

namespace talvori {

struct JudgedPass {
    Pass heard;
    std::optional<orbit::Pass> predicted;  // none: no predicted pass near the heard one
    std::int64_t expected_beacons = 0;     // the predicted duration over the beacon period; 0:
                                           // no predicted pass, or no period known
    double first_elevation_deg = 0, last_elevation_deg = 0;
    std::int64_t aos_offset_ms = 0;  // first beacon less predicted AOS
    std::int64_t los_offset_ms = 0;  // last beacon less predicted LOS
    orbit::EpochTime elements_epoch{};
    bool stale = false;  // the set was older than the maximum age at the first beacon
    std::string error;   // the orbit could not be followed to the pass (it decayed)
};

struct PassJudging {
    std::vector<orbit::Elements> sets;  // of one object, oldest epoch first; at least one
    SkyStation station;
    double beacon_period_s = 0;  // 0: not known
    double max_age_days = 7.0;
};

// The heard passes, oldest first, each judged; the predicted pass is the one that overlaps the
// heard one most (else the nearest) among those from PASS_MARGIN before it to PASS_MARGIN after.
// Throws std::runtime_error when a set makes no orbit.
std::vector<JudgedPass> judge_passes(const std::vector<Pass>& heard, const PassJudging& judging);

inline constexpr std::chrono::minutes PASS_MARGIN{45};

// Heard passes with the beacon period the archive shows: the median gap between consecutive
// beacons of one pass (a missed beacon makes one gap twice as long, which moves a median little);
// none when no pass has two beacons.
struct HeardPasses {
    std::vector<Pass> passes;
    std::optional<double> beacon_period_s;
};
HeardPasses heard_passes(ArchiveReader& archive, TimeRange range);
// The same from the station's archive file or the network archive (beacons heard by any station).
// Throws ArchiveError or PgError.
HeardPasses heard_passes(const BeaconSource& source, TimeRange range);

}  // namespace talvori
