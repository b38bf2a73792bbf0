#pragma once
// The station: the one door to the engine. The window and the command line each drive one
// Station and nothing else of the engine. It assembles the frame pipeline (the front-end's views,
// the terminal's text or JSON lines, the automatic log file, the archive, the SatNOGS DB dry
// run, the alarms), owns the live feed, the SatNOGS DB forwarder and the PostgreSQL sync with their
// outbox feeds, and takes commands; status lines and link events go back to the front-end, and its
// state is a snapshot.
//
// Used from one thread (the window's, or the command line's main thread); the hooks are called
// on it, except where a command says otherwise.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "elements_store.hpp"
#include "frame_pipeline.hpp"
#include "live_feed.hpp"
#include "pg_forwarder.hpp"
#include "settings.hpp"
#include "sids_forwarder.hpp"
#include "sids_policy.hpp"
#include "station_alarms.hpp"
#include "station_archive.hpp"

namespace talvori {

class OutboxFeed;
class SidsDryRun;

// Where the station prints each frame, beside its views.
enum class FrameOutput { none, report, json_lines };

// Forwarding to the SatNOGS DB: sent through the archive's outbox, or only printed (dry run).
struct SidsPlan {
    SidsConfig config{};
    SidsQueuePolicy policy{};
    bool dry_run = false;
};

// What the station runs. A front-end makes one from its settings (window_plan) or its options.
struct StationPlan {
    std::optional<std::filesystem::path> archive{};  // none: frames are not stored
    std::string station_name{};                      // stored with each reception
    FrameOutput output = FrameOutput::none;
    bool log_file = false;  // the automatic log file, at the path the hooks name
    std::optional<SidsPlan> sids{};
    std::optional<std::string> pg_url{};  // the PostgreSQL archive synced with the archive
    bool pg_live = true;  // a worker sends as receptions come; else drain_pg() at the end
    std::optional<AlarmPlan> alarms{};  // none: beacons are not judged
    // Where the elements in use lie: each set the station uses is kept in its archive when the
    // archive opens and whenever the plan is applied again (new elements). None: not kept.
    std::optional<ElementsPlace> elements{};
};

// What the window's settings ask the station to run.
StationPlan window_plan(const Settings& settings);

// The live connection that the settings name: AGWPE or KISS TCP, each at its own host and port,
// with the reconnection switch; reports in lang.
FeedSettings live_feed_settings(const Settings& settings, std::string lang);

// The SatNOGS DB outbox's counts as one line in lang.
std::string sids_counts_line(std::string_view lang, const OutboxCounts& counts);

struct StationHooks {
    // A status line for the operator (an archive that fails, forwarding that cannot start).
    std::function<void(const std::string& line)> status{};
    // A failing sink's status line (the log file on a full disk); absent: status.
    std::function<void(const std::string& line)> sink_failed{};
    // The language of reports and of the archive's status lines, asked anew each time.
    std::function<std::string()> lang = [] { return std::string("en"); };
    // The language of the forwarding's and the sync's status lines; absent: lang.
    std::function<std::string()> status_lang{};
    // The automatic log file's path for the next frame, empty while it is off.
    std::function<std::string()> log_path{};
    // The archive began or stopped failing.
    std::function<void(bool trouble)> archive_trouble{};
    // An alarm transition, as it happens.
    std::function<void(const AlarmRecord& transition)> alarm{};
};

// A snapshot of the workers.
struct StationStatus {
    SidsStatus sids;
    std::optional<PgStatus> pg;  // absent while no sync runs
};

class Station {
  public:
    // views: the front-end's own destinations of frames, first in the pipeline, not owned.
    Station(StationPlan plan, StationHooks hooks, std::vector<FrameSink*> views = {});
    ~Station();
    Station(const Station&) = delete;
    Station& operator=(const Station&) = delete;

    // Runs plan from now on: a changed archive or station name reopens the archive, and the
    // forwarding and the sync restart with the new plan. The output and the log file stay as the
    // station was made, and so do the alarms once a plan had them (their passes follow the new
    // plan's elements).
    void apply(StationPlan plan);
    const StationPlan& plan() const { return plan_; }

    // The live feed: connect (a running worker is stopped first), disconnect, and its events.
    void connect(FeedSettings settings);
    // A live audio source (a sound card, a pipe) through the built-in modem, on the feed's
    // worker in the link's place: its frames and status lines come through pump as a link's do.
    // Its audio goes to the station's signal monitor unless the settings name another.
    void listen_audio(AudioFeedSettings settings);
    void disconnect();
    bool feed_started() const { return feed_.started(); }
    // Whether the feed's worker has ended on its own (a pipe that closed) and every event it
    // queued has been taken.
    bool feed_drained() const { return feed_.idle() && feed_.pending() == 0; }
    // Takes the live feed's events queued now, in order: frames go through the pipeline (one
    // batch of the archive, committed at the end), and every event is then handed to handle.
    // The live sync's failing and working again are told through the status hook.
    void pump(const std::function<void(const ReceiverEvent&)>& handle);
    // Waits at most timeout for the feed's next event and handles it as pump does; a quiet
    // moment commits the archive's batch.
    void pump_within(std::chrono::milliseconds timeout,
                     const std::function<void(const ReceiverEvent&)>& handle);
    // The live feed itself, for tests that queue events in its name.
    LiveFeed& live_feed() { return feed_; }
    // The picture of the live audio (level, waterfall, eye, Eb/N0 of each frame), for the
    // window's signal page; an audio file loaded in the injector may feed it too.
    SignalMonitor& signal_monitor() { return signal_monitor_; }

    // A frame from elsewhere (the injector, a recording) through the pipeline.
    void push(const DecodedFrame& frame);
    // Commits the archive's batch (at the end of a burst of frames).
    void end_batch();

    // Whether the SatNOGS DB forwarding of the plan could not start (the status line said why).
    bool sids_refused() const { return sids_refusal_.has_value(); }
    // The alarms of the plan: nullptr when none were asked for, or the limits file could not be
    // used (the status line said why).
    AlarmMonitor* alarms() { return alarms_ ? &alarms_->monitor() : nullptr; }
    bool alarms_refused() const { return plan_.alarms && !alarms_; }
    // Why the limits file could not be used (one line that names it), empty when it could.
    const std::string& alarms_error() const { return alarms_error_; }
    // Whether the plan's archive is open.
    bool archive_open() const;
    // Frames the open archive was given and how many it stored; the stored count misses the
    // frames of failed batches that wait for the next commit, or were lost.
    ArchiveTally archive_tally() const;
    // At the end of a run: when frames could not be stored, says how many were of how many
    // through the status hook and returns false.
    bool tell_unstored() const;
    StationStatus status() const;

    // Queues the receptions received from from_ms to to_ms (a pass the operator chose) for the
    // SatNOGS DB, on a thread of its own; told gets the status line on that thread. A second
    // call while one is under way waits for it.
    void forward_range(std::int64_t from_ms, std::int64_t to_ms,
                       std::function<void(std::string line)> told);

    // After a recording: waits until the SatNOGS DB outbox is settled or timeout, prints the
    // counts through the status hook; 0 when everything was sent.
    int finish_sids(std::chrono::milliseconds timeout);
    // After a recording: sends everything pending to the PostgreSQL archive and says how many
    // went; 0 when the queue is empty. 1 when no sync could be opened.
    int drain_pg();

    // Stops the feed, the forwarding, the sync and a range being queued; commits the archive.
    void stop();

  private:
    void open_archive();
    // Keeps the set of plan_.elements in the open archive; a status line when it cannot.
    void keep_elements_in_use();
    void start_forwarding();
    void stop_forwarding();
    PgConfig pg_config() const;
    std::string refusal_line() const;
    std::string status_lang() const;
    void report(const std::string& line) const;
    // A status line when the live sync begins to fail, and when it works again.
    void watch_pg();
    void open_alarms();
    // The alarms' transitions stored in the open archive from now on.
    void open_alarm_log();
    // The alarm transitions since the last commit, stored after the archive's batch.
    void store_alarms();
    // A link event and the clock for the alarms' watchdogs.
    void alarm_on(const ReceiverEvent& event);

    StationPlan plan_;
    StationHooks hooks_;
    FramePipeline pipeline_;
    std::unique_ptr<FrameSink> output_;
    std::unique_ptr<FrameSink> log_file_;
    std::unique_ptr<StationArchive> archive_;
    std::unique_ptr<SidsDryRun> dry_run_;
    std::unique_ptr<StationAlarms> alarms_;
    std::string alarms_error_;
    std::optional<SidsRefusal> sids_refusal_;
    std::unique_ptr<SidsForwarder> sids_;
    std::unique_ptr<OutboxFeed> sids_feed_;
    std::unique_ptr<PgForwarder> pg_;
    std::unique_ptr<OutboxFeed> pg_feed_;
    bool pg_failing_ = false;
    SignalMonitor signal_monitor_;  // before the feed: its worker feeds the monitor
    LiveFeed feed_;
    std::jthread range_queue_;  // last: a range being queued ends before the members above go
};

}  // namespace talvori
