/*
 * Builds an alarm plan from the settings (limits file, webhook URL, predicted sky) and runs it.
 * StationAlarms feeds decoded telemetry, link changes and clock ticks into an AlarmMonitor, and
 * keeps its pass windows predicted ahead of the plan's clock. Transitions are collected by a
 * listener as they happen, and only store writes them to the archive's alarm log and wakes the
 * webhook. open must name an archive for anything to be kept.
 */
#include "station_alarms.hpp"

#include <chrono>

#include "alarm_text.hpp"
#include "alarm_values.hpp"
#include "elements_store.hpp"
#include "files.hpp"

namespace talvori {
namespace {

using namespace std::chrono_literals;

// Passes are predicted this far ahead, and again when less than a day of them is left.
constexpr auto PREDICTION_SPAN = 48h;
constexpr auto PREDICTION_MARGIN = 24h;

}  // namespace

// An empty limits_path setting picks limits.json in the resource directory.
std::filesystem::path limits_file(const Settings& settings) {
    const std::string path = config_text(settings.limits_path);
    return path.empty() ? get_resource_dir() / "limits.json" : std::filesystem::path(path);
}

// Returns null with why untouched when no elements are found, and null with why set when loading
// throws; alarm_plan keeps why as sky_trouble.
std::shared_ptr<const Sky> settings_sky(const Settings& settings, const std::string& tle_option,
                                        std::string& why) {
    const ElementsPlace place = elements_place_of(settings, tle_option);
    try {
        const auto now =
            std::chrono::floor<std::chrono::milliseconds>(std::chrono::system_clock::now());
        const std::optional<LoadedElements> loaded = load_elements(place, now);
        if (!loaded) return nullptr;
        return std::make_shared<const Sky>(loaded->elements, sky_station_of(settings));
    } catch (const std::exception& e) {
        why = "[-] Elements of " + elements_file(place).path + ": " + e.what();
        return nullptr;
    }
}

AlarmPlan alarm_plan(const Settings& settings, const std::string& tle_option) {
    AlarmPlan plan{.limits = limits_file(settings),
                   .webhook_url = config_text(settings.alarm_webhook_url)};
    plan.sky = settings_sky(settings, tle_option, plan.sky_trouble);
    return plan;
}

std::vector<PassWindow> pass_windows(const Sky& sky, RxTime from, RxTime to) {
    std::vector<PassWindow> windows;
    for (const orbit::Pass& p : sky.passes(from, to).passes) windows.push_back({p.aos, p.los});
    return windows;
}

StationAlarms::StationAlarms(AlarmPlan plan)
    : plan_(std::move(plan)), monitor_(load_limits(plan_.limits), plan_.limits, plan_.clock) {
    monitor_.add_listener(
        [this](const AlarmTransition& t) { unstored_.push_back(alarm_record(t)); });
}

StationAlarms::~StationAlarms() = default;

void StationAlarms::predict(RxTime now) {
    // Predicts again only when less than PREDICTION_MARGIN is left. With passes predicted to
    // t+48h, nothing happens until t+24h; then the windows span from an hour before now to 48h
    // ahead.
    if (!plan_.sky || now + PREDICTION_MARGIN < predicted_until_) return;
    predicted_until_ = now + PREDICTION_SPAN;
    monitor_.set_passes(pass_windows(*plan_.sky, now - 1h, predicted_until_));
}

void StationAlarms::take(const DecodedFrame& frame) {
    if (!frame.telemetry) return;
    predict(frame.rx_time);
    const std::optional<double> ebn0 =
        frame.quality ? std::optional<double>(frame.quality->ebn0_db) : std::nullopt;
    monitor_.beacon(reading_of(*frame.telemetry, frame.rx_time, ebn0));
}

void StationAlarms::link(bool up) {
    const RxTime now = plan_.clock();
    predict(now);
    monitor_.link(up, now);
}

void StationAlarms::advance() {
    const RxTime now = plan_.clock();
    predict(now);
    monitor_.advance(now);
}

void StationAlarms::follow(std::shared_ptr<const Sky> sky) {
    plan_.sky = std::move(sky);
    // Clearing predicted_until_ makes predict run at once with the new sky; a null sky removes the
    // passes.
    predicted_until_ = {};
    if (!plan_.sky) return monitor_.set_passes(std::nullopt);
    predict(plan_.clock());
}

void StationAlarms::open(const std::optional<std::filesystem::path>& archive) {
    // Both are dropped first, so nullopt detaches from any archive; a webhook needs both an
    // archive and a URL.
    webhook_.reset();
    log_.reset();
    if (!archive) return;
    log_ = std::make_unique<AlarmLog>(*archive);
    if (!plan_.webhook_url.empty())
        webhook_ = std::make_unique<AlarmWebhook>(*archive, plan_.webhook_url, alarm_json);
}

void StationAlarms::store() {
    // Without a log, the transitions are dropped so they do not pile up.
    if (!log_) return unstored_.clear();
    if (unstored_.empty()) return;
    log_->store(unstored_, webhook_ != nullptr, plan_.clock().time_since_epoch().count());
    unstored_.clear();
    if (webhook_) webhook_->wake();
}

}  // namespace talvori
