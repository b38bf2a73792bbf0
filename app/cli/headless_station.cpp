/*
 * Runs the station without a window: it makes sure a settings file exists, builds the window's
 * plan from it with JSON-line frame output, wires the station's status and alarm callbacks to
 * standard output, attaches a sound card or the network feed, and listens until a signal arrives.
 * Interrupts are noted first, so a signal during setup ends the loop at once instead of killing
 * the process.
 */
#include "headless_station.hpp"

#include <system_error>

#include "alarm_text.hpp"
#include "console.hpp"
#include "interrupt.hpp"
#include "listening.hpp"
#include "pulse_capture.hpp"
#include "settings.hpp"
#include "sound_card.hpp"
#include "station.hpp"

namespace talvori {

int run_headless_station(const std::filesystem::path& config) {
    note_interrupts();
    std::error_code ec;
    // With the error_code overload a failing check does not throw; it reads as a missing file, and
    // writing the defaults there is attempted.
    if (!std::filesystem::exists(config, ec)) {
        print(save_app_config(Settings{}, config)
                  ? "[*] No settings file at " + config.string() +
                        ": the defaults are written there."
                  : "[-] No settings file at " + config.string() +
                        " and none could be written: the station runs on the defaults.");
    }
    // Loaded after the possible write, so a freshly written file and an existing one take the same
    // path.
    const Settings settings = load_app_config(config);
    const std::string lang = config_text(settings.language);
    StationPlan plan = window_plan(settings);
    // The window plan's output is replaced, so each frame becomes one JSON line on standard
    // output.
    plan.output = FrameOutput::json_lines;
    // With auto_save off the log_path callback yields an empty string.
    const std::string log_path =
        config_truth(settings.auto_save) ? config_text(settings.log_file_path) : std::string();
    // The callbacks capture lang and log_path by copy, so they do not depend on this frame's
    // locals.
    Station station(
        std::move(plan),
        {.status = [](const std::string& line) { print(line); },
         .lang = [lang] { return lang; },
         .log_path = [log_path] { return log_path; },
         .alarm = [](const AlarmRecord& transition) { print(alarm_line(transition)); }});
    if (uses_sound_card(settings)) {
        // A rate setting that does not parse as a decimal integer falls back to
        // DEFAULT_CAPTURE_RATE.
        const auto rate = parse_decimal_integer(config_text(settings.audio_rate));
        station.listen_audio(sound_card_feed(config_text(settings.audio_device),
                                             rate ? double(*rate) : DEFAULT_CAPTURE_RATE,
                                             config_truth(settings.auto_reconnect), lang));
    } else {
        station.connect(live_feed_settings(settings, lang));
    }
    listen_until_interrupted(station, [](const std::string& line) { print(line); });
    // Frames that could not be stored are a failure the service manager should see.
    const bool all_stored = station.tell_unstored();
    print("[*] Station stopped.");
    return all_stored ? 0 : 1;
}

}  // namespace talvori
