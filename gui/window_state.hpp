#pragma once
// What the parts of the window share: the settings in force, the language and the feed's
// counters. TalvoriApp is the one owner; the bars and pages read it and the settings page writes
// the settings back.
#include <QString>
#include <filesystem>
#include <string>
#include <string_view>

#include "app/catalogue.hpp"
#include "app/settings.hpp"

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
