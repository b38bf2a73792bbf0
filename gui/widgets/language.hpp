#pragma once
// The window's language, which every part of the window takes its texts in. TalvoriApp owns it
// and hands it to the bars and pages; only the settings page's language menu changes it.
#include <QString>
#include <string>
#include <string_view>

#include "catalogue.hpp"
#include "qt_text.hpp"

namespace talvori {

struct Language {
    std::string current_lang = "en";

    // The catalogue text of key in the current language.
    QString t(std::string_view key) const { return qs(talvori::t(current_lang, key)); }
};

}  // namespace talvori
