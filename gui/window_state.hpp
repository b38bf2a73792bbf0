#pragma once
// What the parts of the window share: the settings in force, the language, the feed's
// counters and its hand-over from the worker. TalvoriApp is the one owner; the bars and pages
// read it and the settings page writes the settings back.
#include <QString>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/catalogue.hpp"
#include "app/settings.hpp"
#include "link/event_queue.hpp"
#include "link/feed_worker.hpp"
#include "link/stop_signal.hpp"

namespace talvori {

struct WindowState {
    AppConfig config;
    std::filesystem::path config_path;  // where config is saved
    std::string current_lang = "en";
    std::string log_file_path;  // fallback automatic log file; fixed once the window is built
    std::filesystem::path resource_dir = get_resource_dir();  // the program's own files
    int received_frames_count = 0;
    // Set by a "connected" event, cleared only by the user's disconnect.
    bool is_connected = false;

    // The only two objects that the link worker shares with the window. Every worker gets a
    // stop signal of its own: stop_event is the one of the worker last started. The window
    // applies only the events of that worker, and only until it is told to stop.
    std::shared_ptr<StopSignal> stop_event = std::make_shared<StopSignal>();
    std::shared_ptr<EventQueue> frame_queue = std::make_shared<EventQueue>();
    std::optional<FeedWorker> worker_thread;  // the worker last started

    // The catalogue text of key in the current language.
    QString t(std::string_view key) const {
        const std::string_view text = talvori::t(current_lang, key);
        return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    }
    // Texts that the window builds itself come in two versions: English for "en", Portuguese
    // for every other language code.
    QString pick(const char* en, const char* pt) const {
        return QString::fromUtf8(current_lang == "en" ? en : pt);
    }
};

}  // namespace talvori
