/*
 * Builds the command line's SatNOGS DB forwarding: its options, an outbox report, and
 * ForwardSession. The session merges config.json with the options when it is constructed. start
 * then either makes a dry-run sink that prints requests, or makes a forwarder and an outbox feed
 * hooked to the archive's commits. finish wakes the forwarder, waits up to the time-out for the
 * queue to settle, prints the counts and turns them into an exit status.
 */
#include "forward_cli.hpp"

#include <fmt/format.h>

#include <CLI/CLI.hpp>
#include <iostream>

#include "catalogue.hpp"
#include "console.hpp"
#include "forward_settings.hpp"
#include "settings.hpp"
#include "sids_request.hpp"
#include "sids_worker.hpp"

namespace talvori {
namespace {

// The dry run: each frame that would be queued, as the request that would be sent.
class DryRunSink final : public FrameSink {
  public:
    DryRunSink(const SidsConfig& config, SidsQueuePolicy policy)
        : config_(config), policy_(policy) {}
    void take(const DecodedFrame& frame) override {
        // Admission is judged on a reception with id 0, built from the frame's time origin and
        // telemetry flag, by the same rule the outbox feed applies.
        if (!sids_admits({0, frame.time_origin, frame.is_telemetry}, policy_)) return;
        const auto ms = frame.rx_time.time_since_epoch().count();
        // On a line of its own, also after a recording's report, which ends without one.
        std::cout << '\n'
                  << sids_request_text(config_.url,
                                       sids_fields(config_.station, ms, frame.raw_input_bytes))
                  << std::flush;
    }

  private:
    // Held by reference: the session owns both this sink and config_, and dry_run_ is destroyed
    // before config_.
    const SidsConfig& config_;
    SidsQueuePolicy policy_;
};

std::string counts_line(std::string_view lang, const OutboxCounts& c) {
    return fmt::format(fmt::runtime(t(lang, "sids_counts")), fmt::arg("sent", c.sent),
                       fmt::arg("pending", c.pending), fmt::arg("failed", c.failed));
}

}  // namespace

void add_forward_options(CLI::App& app, ForwardOptions& o) {
    // disable_flag_override refuses the --flag=value form for each of these flags.
    app.add_flag("--forward", o.forward, "Encaminha os frames ao SatNOGS DB (requer --archive)")
        ->disable_flag_override();
    app.add_flag("--forward-dry-run", o.dry_run,
                 "Imprime cada requisição ao SatNOGS DB em vez de enviá-la")
        ->disable_flag_override();
    // Negative seconds are refused; a fractional value is kept and converted to milliseconds in
    // finish.
    app.add_option("--forward-timeout", o.timeout_s,
                   "Com --kss: espera máxima até a fila de saída esvaziar (padrão 60)")
        ->type_name("SECONDS")
        ->check(CLI::NonNegativeNumber);
    app.add_option("--sids-url", o.sids_url, "Endpoint de telemetria do SatNOGS DB")
        ->type_name("URL");
    // Options left unset stay nullopt, so the session keeps config.json's value for them.
    app.add_option("--norad-id", o.norad_id, "NORAD ID do satélite")->type_name("N");
    app.add_option("--callsign", o.callsign, "Indicativo da estação")->type_name("CALL");
    app.add_option("--lat", o.lat, "Latitude da estação, graus decimais (sul negativo)")
        ->type_name("DEG")
        ->check(CLI::Range(-90.0, 90.0));
    app.add_option("--lon", o.lon, "Longitude da estação, graus decimais (oeste negativo)")
        ->type_name("DEG")
        ->check(CLI::Range(-180.0, 180.0));
    app.add_flag("--outbox", o.outbox, "Imprime a fila de saída do SatNOGS DB de --archive")
        ->disable_flag_override();
}

int run_outbox(const std::filesystem::path& archive) {
    const std::string lang = config_text(load_app_config().language);
    try {
        // Opening the outbox throws ArchiveError when the archive cannot be read, which becomes
        // status 1.
        Outbox outbox(archive, std::string(SIDS_DESTINATION));
        print(counts_line(lang, outbox.counts()));
        // Each failed entry is indented under the counts with its reception time, source, attempt
        // count and last error.
        for (const OutboxEntry& e : outbox.failed_entries()) {
            print(fmt::format("    {} {} {}: {}", sids_timestamp(e.received_ms), e.source,
                              e.attempts, e.last_error));
        }
        return 0;
    } catch (const ArchiveError& e) {
        print(std::string("[-] ") + e.what());
        return 1;
    }
}

ForwardSession::ForwardSession(const ForwardOptions& o, bool recordings) : options_(o) {
    const Settings s = load_app_config();
    lang_ = config_text(s.language);
    // The options override what config.json says.
    config_ = sids_config_of(s);
    if (o.sids_url) config_.url = *o.sids_url;
    if (o.norad_id) config_.station.norad_id = *o.norad_id;
    if (o.callsign) config_.station.callsign = *o.callsign;
    if (o.lat) config_.station.latitude = *o.lat;
    if (o.lon) config_.station.longitude = *o.lon;
    // all_frames follows the setting's truth: true, a nonzero number or a nonempty string turns it
    // on.
    policy_ = {.all_frames = config_truth(s.sids_all_frames), .recordings = recordings};
}

ForwardSession::~ForwardSession() = default;

bool ForwardSession::start(const std::filesystem::path& archive_path, ArchiveSink* archive) {
    // A missing NORAD ID or URL stops the dry run and the real run alike, before anything is made.
    if (const auto refusal = sids_refusal(config_)) {
        print(t(lang_, *refusal == SidsRefusal::no_norad_id ? "sids_no_norad" : "sids_no_url"));
        return false;
    }
    if (options_.dry_run) {
        dry_run_ = std::make_unique<DryRunSink>(config_, policy_);
        return true;
    }
    // Without an open archive there is nothing to queue from, and nothing more is printed here.
    if (!archive) return false;  // the archive told why in its status line
    try {
        forwarder_ = std::make_unique<SidsForwarder>(archive_path);
        // The feed filters by a copy of the policy and wakes the forwarder whenever it queues
        // something; forwarder_ is made first, so the wake never finds it null.
        feed_ = std::make_unique<OutboxFeed>(
            archive_path, std::string(SIDS_DESTINATION),
            [policy = policy_](const StoredReception& r) { return sids_admits(r, policy); },
            [this] { forwarder_->wake(); });
        // Each commit hands its stored receptions to the feed through a raw pointer to feed_,
        // which lives as long as the session.
        archive->add_committed_handler(
            [feed = feed_.get()](std::span<const StoredReception> stored) { feed->queue(stored); });
        // Started only after the feed is hooked up, so an ArchiveError from either constructor
        // leaves nothing started.
        forwarder_->start(config_);
        return true;
    } catch (const ArchiveError& e) {
        print(std::string("[-] ") + e.what());
        return false;
    }
}

int ForwardSession::finish() {
    if (!forwarder_) return 0;  // a dry run sends nothing
    // A last wake, so the forwarder sees what the final commits queued.
    forwarder_->wake();
    // timeout_s is in fractional seconds: 2.5 becomes 2500 ms.
    const auto timeout = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::duration<double>(options_.timeout_s));
    const bool settled = forwarder_->wait_settled(timeout);
    // The status is taken before stop, and the forwarder is stopped whether or not the queue
    // settled.
    const SidsStatus status = forwarder_->status();
    forwarder_->stop();
    if (!settled) {
        print(fmt::format(fmt::runtime(t(lang_, "sids_timed_out")),
                          fmt::arg("seconds", options_.timeout_s)));
    }
    print(counts_line(lang_, status.counts));
    if (!status.last_error.empty()) {
        print(fmt::format(fmt::runtime(t(lang_, "sids_last_error")),
                          fmt::arg("error", status.last_error)));
    }
    // A timed-out wait gives status 1 even when no failure was counted.
    return settled && status.counts.failed == 0 && status.counts.pending == 0 ? 0 : 1;
}

}  // namespace talvori
