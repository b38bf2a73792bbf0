#pragma once
// The frames' road into the SatNOGS DB outbox: each frame is stored in the archive, and a new
// reception that the queueing policy admits is queued once (a frame heard or imported again is
// already stored, and queues nothing). Then the forwarder is woken.
#include <filesystem>
#include <functional>
#include <string>

#include "archive_writer.hpp"
#include "frame_pipeline.hpp"
#include "outbox.hpp"
#include "sids_policy.hpp"

namespace talvori {

class SidsSink : public FrameSink {
  public:
    SidsSink(const std::filesystem::path& archive, std::string station, SidsQueuePolicy policy,
             std::function<void()> on_queued);

    void take(const DecodedFrame& frame) override;
    std::size_t queued() const { return queued_; }

  private:
    ArchiveWriter writer_;
    Outbox outbox_;
    SidsQueuePolicy policy_;
    std::function<void()> on_queued_;
    std::size_t queued_ = 0;
};

}  // namespace talvori
