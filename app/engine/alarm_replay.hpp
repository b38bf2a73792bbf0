#pragma once
// Replays an archive against limits: each beacon stored in the range, at its first reception
// (with that reception's Eb/N0, as the live station judges it), through the same monitor that
// judges live frames, with the passes predicted over the range.
// The link's state is not in the archive: the link-down rule is not judged, and without
// elements neither is staleness.
#include <filesystem>
#include <memory>

#include "alarm_monitor.hpp"
#include "archive_reader.hpp"
#include "sky.hpp"

namespace talvori {

struct ReplayTally {
    std::size_t beacons = 0;
    bool red_rose = false;  // a red alarm rose somewhere in the range
};

// Every transition goes to each, in order. Throws ArchiveError.
ReplayTally replay_archive(const std::filesystem::path& archive, TimeRange range, Limits limits,
                           const std::shared_ptr<const Sky>& sky,
                           const AlarmMonitor::Listener& each);

}  // namespace talvori
