#pragma once
// The terminal's forwarding to the SatNOGS DB: its options, the outbox report, and a session that
// queues the frames of a listening mode or a recording and sends them.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "frame_pipeline.hpp"
#include "sids_forwarder.hpp"
#include "sids_policy.hpp"

namespace CLI {
class App;
}

namespace talvori {

struct ForwardOptions {
    bool forward = false;
    bool dry_run = false;
    bool outbox = false;
    double timeout_s = 60.0;
    std::string archive;
    std::string station;
    // Absent: the value of config.json.
    std::optional<std::string> sids_url;
    std::optional<long long> norad_id;
    std::optional<std::string> callsign;
    std::optional<double> lat, lon;

    bool forwarding() const { return forward || dry_run; }
};

void add_forward_options(CLI::App& app, ForwardOptions& o);

// "--outbox": the counts and every failed entry with its reason. Status 0, or 1 when the archive
// cannot be read.
int run_outbox(const ForwardOptions& o);

class ForwardSession {
  public:
    // recordings: frames with recorded time stamps are queued too.
    ForwardSession(const ForwardOptions& o, bool recordings);
    ~ForwardSession();

    // Opens the archive and starts sending; prints why not and returns false when it cannot.
    bool start();
    // Where the frames go: the archive and the outbox, or the dry run's printout.
    FrameSink& sink() { return *sink_; }
    // Waits until everything was sent or failed for good, or the time-out; prints the counts.
    // Status 0 only when everything was sent.
    int finish();

  private:
    ForwardOptions options_;
    SidsConfig config_;
    SidsQueuePolicy policy_;
    std::string lang_;
    std::unique_ptr<SidsForwarder> forwarder_;
    std::unique_ptr<FrameSink> sink_;
};

}  // namespace talvori
