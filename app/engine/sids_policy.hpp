#pragma once
// Which receptions go to the SatNOGS DB: live ones (AGWPE, KISS) always; a recording's only when
// the operator asks for it, and only frames with their recorded time; frames injected by hand
// never. Only beacons (frames with the signature), unless every frame is asked for.
#include "archive_sink.hpp"

namespace talvori {

struct SidsQueuePolicy {
    bool all_frames = false;  // the setting sids_all_frames
    bool recordings = false;  // the operator forwards a recording
};

bool sids_admits(const StoredReception& reception, const SidsQueuePolicy& policy);

}  // namespace talvori
