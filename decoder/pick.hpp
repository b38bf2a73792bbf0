#pragma once
// The system's two languages: texts it builds itself come in English for the language code "en"
// and in Portuguese for every other code.
#include <string_view>
#include <type_traits>

namespace talvori {

constexpr std::string_view pick(std::string_view lang, std::string_view en, std::string_view pt) {
    return lang == "en" ? en : pt;
}

// The same choice between two whole sets of texts (a table of a report's words, say).
template <typename T>
requires(!std::is_convertible_v<const T&, std::string_view>) constexpr const T& pick(
    std::string_view lang, const T& en, const T& pt) {
    return lang == "en" ? en : pt;
}

}  // namespace talvori
