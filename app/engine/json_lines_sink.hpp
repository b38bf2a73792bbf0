#pragma once
// The listening modes' JSON lines: one JSON object a line per frame, flat field names, flushed
// per line so that a pipe to jq shows each frame as it arrives.
#include <string>

#include "frame_pipeline.hpp"

namespace talvori {

// The frame as one line of JSON without the line feed: time_utc (ISO 8601 with milliseconds),
// time_origin, source, framing, length, raw_hex, valid, telemetry and error; a beacon adds its
// decoded values (beacon_id ... uptime_hrs) and sample_<n>_<field> for each of its samples.
std::string frame_json_line(const DecodedFrame& frame);

class JsonLinesSink final : public FrameSink {
  public:
    void take(const DecodedFrame& frame) override;
};

}  // namespace talvori
