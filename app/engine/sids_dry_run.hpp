#pragma once
// The SatNOGS DB dry run: each frame that would be queued, printed as the request that would be
// sent, on a line of its own.
#include <optional>

#include "frame_pipeline.hpp"
#include "sids_forwarder.hpp"
#include "sids_policy.hpp"

namespace talvori {

class SidsDryRun final : public FrameSink {
  public:
    // Prints nothing until it has a configuration.
    void set(std::optional<SidsConfig> config, SidsQueuePolicy policy);
    void take(const DecodedFrame& frame) override;

  private:
    std::optional<SidsConfig> config_;
    SidsQueuePolicy policy_;
};

}  // namespace talvori
