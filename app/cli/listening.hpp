#pragma once
// The listening loop that the listening modes and the headless station share.
#include <functional>
#include <string>

#include "station.hpp"

namespace talvori {

// Takes the station's live events until SIGINT or SIGTERM is noted (note_interrupts() first):
// frames go through the station, status lines to status; a quiet moment commits the archive's
// batch. Then stops the station, its last batch committed, and returns the signal.
int listen_until_interrupted(Station& station,
                             const std::function<void(const std::string& line)>& status);

}  // namespace talvori
