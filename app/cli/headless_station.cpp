#include "headless_station.hpp"

#include <atomic>
#include <csignal>
#include <system_error>
#include <variant>

#include "console.hpp"
#include "settings.hpp"
#include "station.hpp"

namespace talvori {
namespace {

std::atomic<bool> stop_asked{false};  // set by the signal handler; lock-free, as it must be

extern "C" void ask_stop(int) {
    stop_asked.store(true);
}

// SIGTERM (systemd's stop) and SIGINT end the listening loop; the loop looks at least every
// ARCHIVE_BATCH_AGE.
void stop_on_termination() {
    struct sigaction action {};
    action.sa_handler = ask_stop;
    sigemptyset(&action.sa_mask);
    for (const int sig : {SIGTERM, SIGINT}) sigaction(sig, &action, nullptr);
}

}  // namespace

int run_headless_station(const std::filesystem::path& config) {
    stop_on_termination();
    std::error_code ec;
    if (!std::filesystem::exists(config, ec)) {
        print("[*] No settings file at " + config.string() + ": the defaults are written there.");
        save_app_config(Settings{}, config);
    }
    const Settings settings = load_app_config(config);
    const std::string lang = config_text(settings.language);
    StationPlan plan = window_plan(settings);
    plan.output = FrameOutput::json_lines;
    const std::string log_path =
        config_truth(settings.auto_save) ? config_text(settings.log_file_path) : std::string();
    Station station(std::move(plan), {.status = [](const std::string& line) { print(line); },
                                      .lang = [lang] { return lang; },
                                      .log_path = [log_path] { return log_path; }});
    station.connect(live_feed_settings(settings, lang));
    const auto show = Overloaded{
        [](const StatusEvent& status) { print(status.line); },
        [](const FrameEvent&) {},
        [](const ConnectedEvent&) {},
        [](const DisconnectedEvent&) {},
    };
    while (!stop_asked.load())
        station.pump_within(ARCHIVE_BATCH_AGE,
                            [&](const ReceiverEvent& e) { std::visit(show, e); });
    station.stop();
    print("[*] Station stopped.");
    return 0;
}

}  // namespace talvori
