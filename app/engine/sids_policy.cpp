/*
 * Admits live receptions, and recorded ones when recordings are allowed; of those, signed frames,
 * or any frame under all_frames.
 */
#include "sids_policy.hpp"

namespace talvori {

bool sids_admits(const StoredReception& reception, const SidsQueuePolicy& policy) {
    const bool origin_ok = reception.time_origin == TimeOrigin::live ||
                           (reception.time_origin == TimeOrigin::recorded && policy.recordings);
    return origin_ok && (reception.has_signature || policy.all_frames);
}

}  // namespace talvori
