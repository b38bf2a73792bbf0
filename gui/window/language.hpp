#pragma once
// The window's language, which every part of the window takes its texts in. TalvoriApp owns it
// and hands it to the bars and pages; only the settings page's language menu changes it.
#include <QString>
#include <string>
#include <string_view>

#include "catalogue.hpp"

namespace talvori {

struct Language {
    std::string current_lang = "en";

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
