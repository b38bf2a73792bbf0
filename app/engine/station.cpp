/*
 * Implements Station around one FramePipeline whose sinks are added in a fixed order: views,
 * output, log file, archive, dry run, then the alarms. After wiring the sinks, the constructor
 * opens the alarms, the archive and the forwarding in that order, because each later step reads
 * what the earlier ones left. Frames enter through pump, pump_within or push, and the archive's
 * committed handler hands each stored batch to the SatNOGS DB and PostgreSQL outbox feeds. apply
 * and stop take forwarding down before anything changes, flushing the archive first so that its
 * last batch is queued. Every status line leaves through report or the sink_failed hook.
 */
#include "station.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "alarm_text.hpp"
#include "archived_elements.hpp"
#include "catalogue.hpp"
#include "forward_settings.hpp"
#include "json_lines_sink.hpp"
#include "log_file_sink.hpp"
#include "outbox_feed.hpp"
#include "pg_forwarder.hpp"
#include "sids_dry_run.hpp"
#include "sids_sender.hpp"
#include "station_archive.hpp"
#include "terminal_sink.hpp"

namespace talvori {
namespace {

// A null result for none means the constructor adds no output sink.
std::unique_ptr<FrameSink> output_sink(FrameOutput output) {
    switch (output) {
        case FrameOutput::report:
            return std::make_unique<TerminalSink>();
        case FrameOutput::json_lines:
            return std::make_unique<JsonLinesSink>();
        case FrameOutput::none:
            break;
    }
    return nullptr;
}

// What a destination's outbox held as sent when the run began, and what the run newly queued.
std::string backlog_line(std::string_view lang, std::string_view key, const OutboxFeed& feed) {
    // The translated template names the fields {already} and {queued}, which are filled from the
    // feed's counts; fmt::runtime is needed because the template is only known at run time.
    return fmt::format(fmt::runtime(t(lang, key)), fmt::arg("already", feed.sent_before()),
                       fmt::arg("queued", feed.queued()));
}

}  // namespace

std::string sids_counts_line(std::string_view lang, const OutboxCounts& c) {
    return fmt::format(fmt::runtime(t(lang, "sids_counts")), fmt::arg("sent", c.sent),
                       fmt::arg("pending", c.pending), fmt::arg("failed", c.failed));
}

// The window always keeps the log file. The archive, SatNOGS DB and sync each follow their switch,
// and the sync also needs a non-empty URL, so an enabled sync with an empty URL leaves pg_url
// unset. Alarms and elements are taken from the settings whatever the switches say.
StationPlan window_plan(const Settings& settings) {
    StationPlan plan;
    if (config_truth(settings.archive_enabled)) plan.archive = archive_file(settings);
    plan.station_name = station_of(settings);
    plan.log_file = true;
    if (config_truth(settings.sids_enabled)) {
        plan.sids = SidsPlan{.config = sids_config_of(settings),
                             .policy = {.all_frames = config_truth(settings.sids_all_frames)}};
    }
    if (config_truth(settings.network_sync_enabled) &&
        !config_text(settings.network_archive_url).empty())
        plan.pg_url = config_text(settings.network_archive_url);
    plan.alarms = alarm_plan(settings);
    plan.elements = elements_place_of(settings);
    return plan;
}

// KISS uses kiss_host, kiss_port and no password, while AGWPE uses host, port and agwpe_password.
// An empty host falls back to DEFAULT_HOST, and a port that does not parse becomes 0.
FeedSettings live_feed_settings(const Settings& settings, std::string lang) {
    const bool kiss = uses_kiss(settings);
    const std::string host = config_text(kiss ? settings.kiss_host : settings.host);
    const auto port = parse_decimal_integer(config_text(kiss ? settings.kiss_port : settings.port));
    return {.protocol = kiss ? FeedProtocol::kiss : FeedProtocol::agwpe,
            .host = host.empty() ? std::string(DEFAULT_HOST) : host,
            .port = port ? saturated_port(*port) : 0,
            .auto_reconnect = config_truth(settings.auto_reconnect),
            .lang = std::move(lang),
            .login_password = kiss ? std::string() : config_text(settings.agwpe_password)};
}

Station::Station(StationPlan plan, StationHooks hooks, std::vector<FrameSink*> views)
    : plan_(std::move(plan)),
      hooks_(std::move(hooks)),
      pipeline_([this](const std::string& line) {
          if (hooks_.sink_failed)
              hooks_.sink_failed(line);
          else
              report(line);
      }),
      output_(output_sink(plan_.output)),
      archive_(std::make_unique<StationArchive>(
          hooks_.lang, [this](const std::string& line) { report(line); }, hooks_.archive_trouble)),
      dry_run_(std::make_unique<SidsDryRun>()) {
    // Views come first, so the front-end sees each frame before the output, the log file and the
    // archive; the alarms join last, in open_alarms.
    for (FrameSink* view : views) pipeline_.add_sink(*view);
    if (output_) pipeline_.add_sink(*output_);
    if (plan_.log_file) {
        log_file_ = std::make_unique<LogFileSink>(hooks_.log_path, hooks_.lang);
        pipeline_.add_sink(*log_file_);
    }
    pipeline_.add_sink(*archive_);
    pipeline_.add_sink(*dry_run_);
    // Alarms are opened first so that open_archive can attach their log, and start_forwarding
    // needs the sink that open_archive made.
    open_alarms();
    open_archive();
    start_forwarding();
}

Station::~Station() {
    stop();
}

void Station::apply(StationPlan plan) {
    // A station made before its settings were read (the window's) takes its alarms from the
    // first plan that has them.
    const bool first_alarms = !plan_.alarms && plan.alarms;
    // Compared before plan_ is replaced. Only a changed archive path or station name reopens the
    // archive; otherwise the open one is kept.
    const bool reopen = plan.archive != plan_.archive || plan.station_name != plan_.station_name;
    // The old workers and feeds are gone, and the archive flushed, before plan_ changes.
    stop_forwarding();
    // The pipeline's sinks stay as the station was made; running alarms follow the new elements.
    plan.output = plan_.output;
    plan.log_file = plan_.log_file;
    // When both plans have alarms, the running StationAlarms keeps its limits and webhook and only
    // adopts the new sky, so new elements bring new passes. A new plan without alarms keeps the
    // running ones.
    if (!first_alarms && plan_.alarms && plan.alarms) {
        const std::shared_ptr<const Sky> sky = plan.alarms->sky;
        plan.alarms = plan_.alarms;
        plan.alarms->sky = sky;
        if (alarms_) alarms_->follow(sky);
    } else if (!first_alarms) {
        plan.alarms = plan_.alarms;
    }
    plan_ = std::move(plan);
    // Opened only now that plan_ holds them; on reopen, open_archive attaches their log, and
    // otherwise open_alarm_log does.
    if (first_alarms) open_alarms();
    if (reopen) {
        open_archive();
    } else {
        if (first_alarms) open_alarm_log();
        keep_elements_in_use();  // the same archive, perhaps other elements
    }
    start_forwarding();
}

// A LimitsError leaves alarms_ null and records the message for alarms_refused and alarms_error.
// Sky trouble is only told, and the alarms then run without passes.
void Station::open_alarms() {
    if (!plan_.alarms) return;
    if (!plan_.alarms->sky_trouble.empty())
        report(plan_.alarms->sky_trouble + " (alarms without a prediction of passes)");
    try {
        alarms_ = std::make_unique<StationAlarms>(*plan_.alarms);
    } catch (const LimitsError& e) {
        alarms_error_ = e.what();
        report("[-] " + alarms_error_);
        return;
    }
    // Passes each transition on to the front-end's hook; StationAlarms keeps its own copy for
    // storing.
    alarms_->monitor().add_listener([this](const AlarmTransition& t) {
        if (hooks_.alarm) hooks_.alarm(alarm_record(t));
    });
    pipeline_.add_sink(*alarms_);
}

// Storage errors become a status line rather than an exception, because end_batch and stop call
// this.
void Station::store_alarms() {
    if (!alarms_) return;
    try {
        alarms_->store();
    } catch (const std::exception& e) {
        report(archive_status_line(e, status_lang()));
    }
}

void Station::alarm_on(const ReceiverEvent& event) {
    if (!alarms_) return;
    if (std::holds_alternative<ConnectedEvent>(event)) alarms_->link(true);
    if (std::holds_alternative<DisconnectedEvent>(event)) alarms_->link(false);
}

// Needs both the alarms and an open archive.
void Station::open_alarm_log() {
    if (!alarms_ || !archive_->sink()) return;
    try {
        alarms_->open(plan_.archive);
    } catch (const std::exception& e) {
        report(archive_status_line(e, status_lang()));
    }
}

void Station::open_archive() {
    // Detaches the alarm log first so it does not stay on the previous archive; with no archive
    // planned, the old one is closed and nothing more opens.
    if (alarms_) alarms_->open(std::nullopt);
    if (!plan_.archive) return archive_->close();
    archive_->open(*plan_.archive, plan_.station_name);
    open_alarm_log();
    // What each batch newly stores is queued for the destinations running then.
    if (ArchiveSink* archive = archive_->sink()) {
        // The feed pointers are read when a batch commits, not now, so feeds that start_forwarding
        // makes later still receive batches, and a destination that is not running is skipped.
        archive->add_committed_handler([this](std::span<const StoredReception> stored) {
            if (sids_feed_) sids_feed_->queue(stored);
            if (pg_feed_) pg_feed_->queue(stored);
        });
    }
    keep_elements_in_use();
}

void Station::keep_elements_in_use() {
    if (!plan_.elements || !archive_->sink()) return;
    const std::string trouble = keep_elements_in_force(
        *plan_.elements, *plan_.archive,
        std::chrono::floor<std::chrono::milliseconds>(std::chrono::system_clock::now()));
    if (!trouble.empty()) report(trouble);
}

// Dereferences both optionals; it is only reached after pg_feed_ was made, which needs an open
// archive and a pg_url.
PgConfig Station::pg_config() const {
    return {.url = *plan_.pg_url, .archive_path = *plan_.archive};
}

void Station::start_forwarding() {
    // The refusal and the dry run are cleared first so nothing from the previous plan survives.
    // For example, a dry-run plan with no archive arms the dry run and returns before any outbox
    // is made, while a sending plan with no archive returns before the refusal is even checked.
    sids_refusal_.reset();
    dry_run_->set(std::nullopt, {});
    const bool dry_run = plan_.sids && plan_.sids->dry_run;
    // The dry run needs no archive; sending goes through the archive's outbox.
    if (!dry_run && !archive_->sink()) return;  // the archive told why it is not open
    if (plan_.sids) {
        sids_refusal_ = sids_refusal(plan_.sids->config);
        if (sids_refusal_) report(refusal_line());
    }
    if (dry_run) {
        if (!sids_refusal_) dry_run_->set(plan_.sids->config, plan_.sids->policy);
        if (!archive_->sink()) return;
    }
    try {
        // Each outbox feed is made, and its backlog queued, before its worker starts, so the first
        // pass sees the backlog. Any exception becomes a status line.
        if (plan_.sids && !dry_run && !sids_refusal_) {
            sids_ = std::make_unique<SidsForwarder>(*plan_.archive);
            sids_feed_ = std::make_unique<OutboxFeed>(
                *plan_.archive, std::string(SIDS_DESTINATION),
                [policy = plan_.sids->policy](const StoredReception& r) {
                    return sids_admits(r, policy);
                },
                [sids = sids_.get()] { sids->wake(); });
            // The archive's receptions that the outbox does not hold yet, stored by this run or
            // an earlier one, are queued before the first pass.
            sids_feed_->queue_backlog();
            sids_->start(plan_.sids->config);
        }
        if (plan_.pg_url) {
            // Without pg_live no worker exists: the feed still fills the outbox, its wake is
            // skipped, and drain_pg sends later.
            if (plan_.pg_live) pg_ = std::make_unique<PgForwarder>(pg_config());
            pg_feed_ = std::make_unique<OutboxFeed>(
                *plan_.archive, PG_DESTINATION, [](const StoredReception&) { return true; },
                [pg = pg_.get()] {
                    if (pg) pg->wake();
                });
            pg_feed_->queue_backlog();
            if (pg_) pg_->start();
        }
    } catch (const std::exception& e) {
        report(archive_status_line(e, status_lang()));
    }
}

void Station::stop_forwarding() {
    // Assigning an empty jthread requests a stop and joins a range still being queued, before the
    // feeds and forwarders it uses are reset.
    range_queue_ = {};
    pg_failing_ = false;
    // What the last batch stored is queued before the destinations go.
    archive_->flush();
    sids_feed_.reset();
    sids_.reset();
    pg_feed_.reset();
    pg_.reset();
}

std::string Station::status_lang() const {
    return hooks_.status_lang ? hooks_.status_lang() : hooks_.lang();
}

std::string Station::refusal_line() const {
    return std::string(t(status_lang(), *sids_refusal_ == SidsRefusal::no_norad_id
                                            ? "sids_no_norad"
                                            : "sids_no_url"));
}

void Station::report(const std::string& line) const {
    if (hooks_.status) hooks_.status(line);
}

void Station::connect(FeedSettings settings) {
    feed_.start(std::move(settings));
}

void Station::listen_audio(AudioFeedSettings settings) {
    // Fills a missing monitor with the station's own so the signal page shows the live audio.
    if (!settings.monitor) settings.monitor = &signal_monitor_;
    feed_.start(std::move(settings));
}

void Station::disconnect() {
    feed_.stop();
}

// Reports only a change between failing and working, so a lasting failure gives one line rather
// than one per pump. Tabs and line breaks become spaces.
void Station::watch_pg() {
    if (!pg_) return;
    const PgStatus state = pg_->state();
    const bool failing = !state.last_error.empty();
    if (failing == pg_failing_) return;
    pg_failing_ = failing;
    std::string error = state.last_error;  // on one line
    std::replace_if(
        error.begin(), error.end(), [](char c) { return c == '\n' || c == '\r' || c == '\t'; },
        ' ');
    report(fmt::format(
        fmt::runtime(t(status_lang(), failing ? "network_sync_failing" : "network_sync_recovered")),
        fmt::arg("error", error), fmt::arg("pending", state.pending)));
}

void Station::pump(const std::function<void(const ReceiverEvent&)>& handle) {
    watch_pg();
    if (alarms_) alarms_->advance();
    // Only what is queued now: a peer faster than the front-end must not keep it in one run.
    for (std::size_t queued = feed_.pending(); queued > 0; --queued) {
        const std::optional<ReceiverEvent> event = feed_.try_take();
        if (!event) break;
        // The frame goes through every sink before alarm_on and handle see its event.
        if (const auto* frame = std::get_if<FrameEvent>(&*event)) push(frame->frame);
        alarm_on(*event);
        handle(*event);
    }
}

void Station::pump_within(std::chrono::milliseconds timeout,
                          const std::function<void(const ReceiverEvent&)>& handle) {
    watch_pg();
    if (alarms_) alarms_->advance();
    const std::optional<ReceiverEvent> event = feed_.take_within(timeout);
    // Only a wait that ends with no event commits the archive's batch and stores the alarms.
    if (!event) return end_batch();
    if (const auto* frame = std::get_if<FrameEvent>(&*event)) push(frame->frame);
    alarm_on(*event);
    handle(*event);
}

void Station::push(const DecodedFrame& frame) {
    pipeline_.push(frame);
}

// Archive first, then the alarms, so transitions are stored after the batch of frames.
void Station::end_batch() {
    archive_->flush();
    store_alarms();
}

bool Station::archive_open() const {
    return archive_->sink() != nullptr;
}

ArchiveTally Station::archive_tally() const {
    return archive_->tally();
}

// For example, taken 10 and stored 8 reports 8 of 10 in hooks_.lang and returns false.
bool Station::tell_unstored() const {
    const ArchiveTally tally = archive_tally();
    if (tally.stored == tally.taken) return true;
    report(fmt::format(fmt::runtime(t(hooks_.lang(), "archive_stored_of")),
                       fmt::arg("stored", tally.stored), fmt::arg("taken", tally.taken)));
    return false;
}

StationStatus Station::status() const {
    StationStatus status;
    if (sids_) status.sids = sids_->status();
    if (pg_) status.pg = pg_->state();
    return status;
}

void Station::forward_range(std::int64_t from_ms, std::int64_t to_ms,
                            std::function<void(std::string line)> told) {
    // A refusal takes precedence; a plan without a running forwarder is told the forwarding is
    // off.
    if (sids_refusal_) return told(refusal_line());
    if (!sids_ || !plan_.archive) return told(std::string(t(status_lang(), "history_forward_off")));
    const SidsQueuePolicy policy{.all_frames = plan_.sids->policy.all_frames, .recordings = true};
    // Assigning joins any previous range thread first, so a second call waits. The thread copies
    // the archive path, the language and a raw forwarder pointer; stop_forwarding joins it before
    // sids_ is reset.
    range_queue_ = std::jthread([from_ms, to_ms, policy, told = std::move(told),
                                 archive = *plan_.archive, sids = sids_.get(),
                                 lang = status_lang()] {
        std::string line;
        try {
            // A connection of this thread's own; the station's feed stays on its thread.
            OutboxFeed feed(archive, std::string(SIDS_DESTINATION), nullptr, nullptr);
            const std::size_t queued = feed.queue_range(
                from_ms, to_ms, [&](const StoredReception& r) { return sids_admits(r, policy); });
            // Wakes the forwarder only when something was queued.
            if (queued != 0) sids->wake();
            line = fmt::format(fmt::runtime(t(lang, "history_forward_queued")),
                               fmt::arg("count", queued));
        } catch (const std::exception& e) {
            line = archive_status_line(e, lang);
        }
        told(std::move(line));
    });
}

int Station::finish_sids(std::chrono::milliseconds timeout) {
    if (!sids_) return 0;  // a dry run sends nothing
    // Flushing puts the last batch in the outbox, and waking makes the forwarder try it now
    // instead of on its next pass.
    archive_->flush();
    sids_->wake();
    const bool settled = sids_->wait_settled(timeout);
    SidsStatus status = sids_->status();
    sids_->stop();
    // Counted again once stopped: a request that was dropped left its frames pending.
    try {
        status.counts = Outbox(*plan_.archive, std::string(SIDS_DESTINATION)).counts();
    } catch (const ArchiveError&) {
        // The counts of the last pass then.
    }
    const std::string lang = status_lang();
    if (!settled) {
        report(fmt::format(fmt::runtime(t(lang, "sids_timed_out")),
                           fmt::arg("seconds", std::chrono::duration<double>(timeout).count())));
    }
    if (sids_feed_) report(backlog_line(lang, "sids_backlog", *sids_feed_));
    report(sids_counts_line(lang, status.counts));
    if (!status.last_error.empty()) {
        report(fmt::format(fmt::runtime(t(lang, "sids_last_error")),
                           fmt::arg("error", status.last_error)));
    }
    // Returns 0 only when settled with nothing failed or pending; for example, settled with 2
    // pending gives 1.
    return settled && status.counts.failed == 0 && status.counts.pending == 0 ? 0 : 1;
}

int Station::drain_pg() {
    if (!pg_feed_) return 1;  // the archive or its outbox could not be used: it told why
    archive_->flush();
    const std::string lang = status_lang();
    try {
        report(backlog_line(lang, "network_backlog", *pg_feed_));
        // Sends through drain_pg_outbox with pg_config rather than through pg_, so it works when
        // pg_live was false and no worker exists.
        const std::int64_t sent = drain_pg_outbox(pg_config());
        report(fmt::format(fmt::runtime(t(lang, "network_synced")), fmt::arg("sent", sent)));
        return 0;
    } catch (const std::exception& e) {
        report(
            fmt::format(fmt::runtime(t(lang, "network_sync_failed")), fmt::arg("error", e.what())));
        return 1;
    }
}

void Station::stop() {
    // The feed stops first so no more frames arrive, and the alarms are stored last, after the
    // archive's final batch.
    feed_.stop();
    stop_forwarding();  // commits the archive's last batch first
    store_alarms();
}

}  // namespace talvori
