#include "sids_dry_run.hpp"

#include <iostream>
#include <utility>

#include "sids_request.hpp"

namespace talvori {

void SidsDryRun::set(std::optional<SidsConfig> config, SidsQueuePolicy policy) {
    config_ = std::move(config);
    policy_ = policy;
}

void SidsDryRun::take(const DecodedFrame& frame) {
    if (!config_ || !sids_admits({0, frame.time_origin, frame.is_telemetry}, policy_)) return;
    const auto ms = frame.rx_time.time_since_epoch().count();
    // On a line of its own, also after a recording's report, which ends without one.
    std::cout << '\n'
              << sids_request_text(config_->url,
                                   sids_fields(config_->station, ms, frame.raw_input_bytes))
              << std::flush;
}

}  // namespace talvori
