#pragma once
// The window's two-language text catalogue and its lookup. Fixed at build time.
#include <map>
#include <string_view>

namespace talvori {

using TextTable = std::map<std::string_view, std::string_view>;

// Language code ("en", "pt") to its table; both tables hold the same keys.
extern const std::map<std::string_view, TextTable> TRANSLATIONS;

// The text of key in lang: the language's own table when it has one, else English; a key
// missing from the chosen table falls back to English, then to the key itself.
std::string_view t(std::string_view lang, std::string_view key);

}  // namespace talvori
