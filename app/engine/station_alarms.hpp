#pragma once
// The station's alarms: one sink of the frame pipeline that judges every beacon with the alarm
// monitor, told the link's state and the clock by the station, with the passes predicted from
// the elements. Transitions wait here until the archive's batch is committed, then are stored
// (and queued for the webhook) through a connection of their own.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "alarm_log.hpp"
#include "alarm_monitor.hpp"
#include "alarm_webhook.hpp"
#include "frame_pipeline.hpp"
#include "settings.hpp"
#include "sky.hpp"

namespace talvori {

struct AlarmPlan {
    std::filesystem::path limits{};    // the limits file
    std::string webhook_url{};         // empty: no webhook
    std::shared_ptr<const Sky> sky{};  // the passes' prediction; nullptr: no elements
    std::string sky_trouble{};         // why elements that were named could not be used
    AlarmMonitor::Clock clock = [] {
        return std::chrono::floor<std::chrono::milliseconds>(std::chrono::system_clock::now());
    };
};

// limits_path, else "limits.json" in the resource directory.
std::filesystem::path limits_file(const Settings& settings);
// The sky of the settings' elements (tle_option, else tle_path, else the cache), satellite
// (norad_id) and station; nullptr without elements, and with why when they could not be used.
std::shared_ptr<const Sky> settings_sky(const Settings& settings, const std::string& tle_option,
                                        std::string& why);
// The alarms the settings ask for: their limits file, webhook and sky (of tle_option when given).
AlarmPlan alarm_plan(const Settings& settings, const std::string& tle_option = {});

// The passes of sky from `from` to `to` as the judge takes them.
std::vector<PassWindow> pass_windows(const Sky& sky, RxTime from, RxTime to);

class StationAlarms final : public FrameSink {
  public:
    // Throws LimitsError when the plan's limits file cannot be used.
    explicit StationAlarms(AlarmPlan plan);
    ~StationAlarms() override;

    AlarmMonitor& monitor() { return monitor_; }
    void take(const DecodedFrame& frame) override;
    void link(bool up);
    // The watchdogs and shelvings up to the clock.
    void advance();
    // Passes from now on predicted from sky (nullptr: none), as when the elements change.
    void follow(std::shared_ptr<const Sky> sky);

    // From now on transitions are stored in archive (none: not stored), and, with a webhook
    // URL, sent. Throws ArchiveError.
    void open(const std::optional<std::filesystem::path>& archive);
    // Stores the transitions since the last call; throws ArchiveError (they wait for the next).
    void store();
    const AlarmWebhook* webhook() const { return webhook_.get(); }

  private:
    void predict(RxTime now);

    AlarmPlan plan_;
    AlarmMonitor monitor_;
    RxTime predicted_until_{};
    std::vector<AlarmRecord> unstored_;
    std::unique_ptr<AlarmLog> log_;
    std::unique_ptr<AlarmWebhook> webhook_;
};

}  // namespace talvori
