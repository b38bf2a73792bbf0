#pragma once
// The window's language, which every part of the window takes its texts in. TalvoriApp owns it
// and hands it to the bars and pages; only the settings page's language menu changes it.
#include <QString>
#include <string>
#include <string_view>

#include "catalogue.hpp"
#include "pick.hpp"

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
    QString pick(std::string_view en, std::string_view pt) const {
        const std::string_view text = talvori::pick(current_lang, en, pt);
        return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    }
};

}  // namespace talvori
