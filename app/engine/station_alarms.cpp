#include "station_alarms.hpp"

#include <chrono>

#include "alarm_text.hpp"
#include "alarm_values.hpp"
#include "files.hpp"

namespace talvori {
namespace {

using namespace std::chrono_literals;

// Passes are predicted this far ahead, and again when less than a day of them is left.
constexpr auto PREDICTION_SPAN = 48h;
constexpr auto PREDICTION_MARGIN = 24h;

}  // namespace

std::filesystem::path limits_file(const Settings& settings) {
    const std::string path = config_text(settings.limits_path);
    return path.empty() ? get_resource_dir() / "limits.json" : std::filesystem::path(path);
}

std::shared_ptr<const Sky> settings_sky(const Settings& settings, std::string& why) {
    const std::string path = config_text(settings.tle_path);
    if (path.empty()) return nullptr;
    const FileRead file = read_file_bytes(path);
    if (!file.ok) {
        why = "[-] Elements of " + path + ": " + file.error;
        return nullptr;
    }
    try {
        return std::make_shared<const Sky>(
            std::string_view(reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size()),
            parse_decimal_integer(config_text(settings.norad_id)).value_or(0),
            sky_station_of(settings));
    } catch (const std::exception& e) {
        why = "[-] Elements of " + path + ": " + e.what();
        return nullptr;
    }
}

AlarmPlan alarm_plan(const Settings& settings, std::string& why) {
    return {.limits = limits_file(settings),
            .webhook_url = config_text(settings.alarm_webhook_url),
            .sky = settings_sky(settings, why)};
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

void StationAlarms::open(const std::optional<std::filesystem::path>& archive) {
    webhook_.reset();
    log_.reset();
    if (!archive) return;
    log_ = std::make_unique<AlarmLog>(*archive);
    if (!plan_.webhook_url.empty())
        webhook_ = std::make_unique<AlarmWebhook>(*archive, plan_.webhook_url, alarm_json);
}

void StationAlarms::store() {
    if (!log_) return unstored_.clear();
    if (unstored_.empty()) return;
    log_->store(unstored_, webhook_ != nullptr, plan_.clock().time_since_epoch().count());
    unstored_.clear();
    if (webhook_) webhook_->wake();
}

}  // namespace talvori
