/*
 * Implements the sink that archives each decoded frame and, for an admitted new reception, queues
 * it once in the outbox, then calls on_queued.
 */
#include "sids_sink.hpp"

#include "backoff.hpp"
#include "sids_worker.hpp"

namespace talvori {

SidsSink::SidsSink(const std::filesystem::path& archive, std::string station,
                   SidsQueuePolicy policy, std::function<void()> on_queued)
    : writer_(archive, std::move(station)),
      outbox_(archive, std::string(SIDS_DESTINATION)),
      policy_(policy),
      on_queued_(std::move(on_queued)) {}

void SidsSink::take(const DecodedFrame& frame) {
    const std::optional<std::int64_t> id = writer_.add(frame);
    // The outbox's connection waits for the writer's batch: commit before queueing.
    writer_.commit();
    // A frame without an id from the writer, one the policy refuses, or one the outbox does not
    // take leaves queued_ unchanged and on_queued uncalled.
    if (id && sids_admits({*id, frame.time_origin, frame.is_telemetry}, policy_) &&
        outbox_.enqueue(*id, system_now_ms())) {
        ++queued_;
        if (on_queued_) on_queued_();
    }
}

}  // namespace talvori
