/*
 * Admits live frames, and recorded ones only if recordings is set; then only telemetry, unless
 * all_frames is set.
 */
#include "sids_policy.hpp"

namespace talvori {

bool sids_admits(const DecodedFrame& frame, const SidsQueuePolicy& policy) {
    const bool origin_ok = frame.time_origin == TimeOrigin::live ||
                           (frame.time_origin == TimeOrigin::recorded && policy.recordings);
    return origin_ok && (frame.is_telemetry || policy.all_frames);
}

}  // namespace talvori
