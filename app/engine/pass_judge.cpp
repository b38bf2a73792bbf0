/*
 * Compares heard passes with predicted ones, and rebuilds heard passes from archived beacons.
 * judge_passes picks, for each heard pass, the element set in force at its start. It predicts
 * passes around it and keeps the prediction that overlaps it most. It then records elevations,
 * staleness, expected beacons and AOS/LOS offsets. HeardPassBuilder groups beacons into passes
 * through PassBuilder and takes the median in-pass gap as a period estimate. heard_passes feeds it
 * from the local archive or the network database.
 */
#include "pass_judge.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "pg_connection.hpp"
#include "pg_query.hpp"

namespace talvori {
namespace {

using std::chrono::milliseconds;

RxTime at_ms(std::int64_t ms) {
    return RxTime(milliseconds(ms));
}

// The newest set whose epoch is not after t, else the oldest.
std::size_t set_in_force(const std::vector<orbit::Elements>& sets, RxTime t) {
    // Keeps the last index whose epoch is not after t, which is the newest set when sets are in
    // epoch order; when every epoch is after t, index 0 stays.
    std::size_t chosen = 0;
    for (std::size_t i = 0; i < sets.size(); ++i)
        if (sets[i].epoch <= t) chosen = i;
    return chosen;
}

std::int64_t overlap_ms(const orbit::Pass& p, const Pass& heard) {
    // The earlier end minus the later start: a prediction spanning 1000–5000 against a heard
    // 4000–9000 overlaps by 1000, and passes that do not meet give a negative value.
    return std::min(p.los.time_since_epoch().count(), heard.end_ms) -
           std::max(p.aos.time_since_epoch().count(), heard.start_ms);
}

std::optional<orbit::Pass> nearest_pass(const std::vector<orbit::Pass>& passes, const Pass& heard) {
    const orbit::Pass* best = nullptr;
    for (const orbit::Pass& p : passes)
        if (best == nullptr || overlap_ms(p, heard) > overlap_ms(*best, heard)) best = &p;
    if (best == nullptr) return std::nullopt;
    return *best;
}

// Passes from beacons taken oldest first, and the gaps between consecutive beacons of a pass.
class HeardPassBuilder {
  public:
    void add(const BeaconRow& b) {
        // A gap counts only after a first beacon, and only when it is positive and no longer than
        // PASS_GAP_MS, so gaps between passes and repeated times are left out.
        if (!builder_.passes().empty() && b.time_ms - previous_ <= PASS_GAP_MS &&
            b.time_ms > previous_)
            gaps_.push_back(b.time_ms - previous_);
        previous_ = b.time_ms;
        builder_.add(b.time_ms, b.battery_mv, b.receptions);
    }
    HeardPasses done() {
        HeardPasses out{.passes = builder_.passes(), .beacon_period_s = std::nullopt};
        if (!gaps_.empty()) {
            // nth_element places the median without a full sort; with an even count it takes the
            // upper middle: gaps of 10, 10, 12 and 30 s give 12 s.
            const auto middle = gaps_.begin() + static_cast<std::ptrdiff_t>(gaps_.size() / 2);
            std::nth_element(gaps_.begin(), middle, gaps_.end());
            out.beacon_period_s = static_cast<double>(*middle) / 1000.0;
        }
        return out;
    }

  private:
    PassBuilder builder_;
    std::vector<std::int64_t> gaps_;
    std::int64_t previous_ = 0;
};

}  // namespace

std::vector<JudgedPass> judge_passes(const std::vector<Pass>& heard, const PassJudging& judging) {
    // judge_history catches this as bad_elements.
    if (judging.sets.empty()) throw std::invalid_argument("no element set to judge passes by");
    std::vector<Sky> skies;
    skies.reserve(judging.sets.size());
    // One Sky per set, built once and reused by every heard pass judged under that set.
    for (const orbit::Elements& e : judging.sets) skies.emplace_back(e, judging.station);
    std::vector<JudgedPass> out;
    out.reserve(heard.size());
    for (const Pass& h : heard) {
        const RxTime first = at_ms(h.start_ms), last = at_ms(h.end_ms);
        const std::size_t in_force = set_in_force(judging.sets, first);
        const Sky& sky = skies[in_force];
        JudgedPass j;
        j.heard = h;
        j.elements_epoch = judging.sets[in_force].epoch;
        // Age in days from the set's epoch to the heard pass's first beacon, compared with
        // max_age_days.
        j.stale =
            std::chrono::duration<double, std::ratio<86400>>(first - j.elements_epoch).count() >
            judging.max_age_days;
        // The window is widened by PASS_MARGIN on each side, so a prediction starting somewhat
        // before or after the heard pass is still found.
        const SkyPasses found = sky.passes(first - PASS_MARGIN, last + PASS_MARGIN);
        j.error = found.error;
        j.predicted = nearest_pass(found.passes, h);
        try {
            j.first_elevation_deg = sky.at(first).look.elevation_deg;
            j.last_elevation_deg = sky.at(last).look.elevation_deg;
        } catch (const std::runtime_error& e) {
            j.error = e.what();
        }
        if (j.predicted) {
            const orbit::Pass& p = *j.predicted;
            if (judging.beacon_period_s > 0)
                j.expected_beacons = std::llround(
                    std::chrono::duration<double>(p.duration()).count() / judging.beacon_period_s);
            // A positive offset means the first or last beacon came after the predicted AOS or
            // LOS.
            j.aos_offset_ms = (first - p.aos).count();
            j.los_offset_ms = (last - p.los).count();
        }
        out.push_back(std::move(j));
    }
    return out;
}

HeardPasses heard_passes(ArchiveReader& archive, TimeRange range) {
    HeardPassBuilder heard;
    archive.for_each_beacon(range, [&](const BeaconRow& b) { heard.add(b); });
    return heard.done();
}

HeardPasses heard_passes(const BeaconSource& source, TimeRange range) {
    // An empty network URL reads the local archive; otherwise the same range is queried from the
    // network database.
    if (source.network_url.empty()) {
        ArchiveReader archive(source.archive_path);
        return heard_passes(archive, range);
    }
    PgConnection db(source.network_url, nullptr);
    HeardPassBuilder heard;
    for (const PgBeacon& b : pg_beacons(db, range)) heard.add(beacon_row(b));
    return heard.done();
}

}  // namespace talvori
