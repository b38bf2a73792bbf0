#pragma once
// The listening modes' destination for frames: each frame's report on standard output.
#include "frame_pipeline.hpp"

namespace talvori {

class TerminalSink final : public FrameSink {
  public:
    // Prints the report and one line feed and flushes at once, so that a pipe or a file has
    // every report even when the process is interrupted.
    void take(const DecodedFrame& frame) override;
};

}  // namespace talvori
