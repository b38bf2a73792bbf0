#pragma once
// Frames to check the report writer on: the built-in frames, every frame of the reference
// recording, 20,000 generated beacons with varied values and framings, short, foreign and
// rejected frames, and reception times across midnights, year ends, leap days and before 1970.
#include <string>
#include <vector>

#include "bytes.hpp"

namespace talvori::bench {

struct ReportCase {
    Bytes frame;
    std::string label;
    RxTime rx_time;
    std::string lang;
};

std::vector<ReportCase> report_corpus(const std::string& reference_recording);

}  // namespace talvori::bench
