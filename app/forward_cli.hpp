#pragma once
// The terminal's forwarding to the SatNOGS DB: its options, the outbox report, and a session that
// queues what the archive stores of a listening mode or a recording, and sends it.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "archive_sink.hpp"
#include "frame_pipeline.hpp"
#include "outbox_feed.hpp"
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
int run_outbox(const std::filesystem::path& archive);

class ForwardSession {
  public:
    // recordings: frames with recorded time stamps are queued too.
    ForwardSession(const ForwardOptions& o, bool recordings);
    ~ForwardSession();

    // Starts sending what each of the archive's commits queues: the session must outlive the
    // archive sink. The dry run needs no archive. Prints why not and returns false when it
    // cannot.
    bool start(const std::filesystem::path& archive_path, ArchiveSink* archive);
    // The dry run's printout of each request, or none.
    FrameSink* dry_run_sink() { return dry_run_.get(); }
    // Waits until everything was sent or failed for good, or the time-out; prints the counts.
    // Status 0 only when everything was sent.
    int finish();

  private:
    ForwardOptions options_;
    SidsConfig config_;
    SidsQueuePolicy policy_;
    std::string lang_;
    std::unique_ptr<SidsForwarder> forwarder_;
    std::unique_ptr<OutboxFeed> feed_;
    std::unique_ptr<FrameSink> dry_run_;
};

}  // namespace talvori
