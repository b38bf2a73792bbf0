#pragma once
// The window's settings file "config.json" in the application directory: seven known keys with
// defaults, unknown keys kept in place, written back whole on every save.
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace talvori {

// Ordered key -> any JSON value. Known keys first, in the order of default_app_config(), then the
// keys that only the file holds, in the file's order.
using AppConfig = nlohmann::ordered_json;

// Directory of the running executable.
std::filesystem::path get_app_dir();
// Where the program's own files (icon, reference recording) lie: the installed data directory
// "../share/talvori1_decoder" beside the executable's directory when there is one, else the
// application directory.
std::filesystem::path get_resource_dir();
std::filesystem::path get_config_path();

AppConfig default_app_config();

// Never fails: a missing file gives the defaults silently; an unreadable or malformed one (a
// byte-order mark included) prints "[-] Erro ao carregar config.json: ..." and gives the defaults.
AppConfig load_app_config(const std::filesystem::path& path = get_config_path());

// Writes the whole record (two-blank indentation, UTF-8 unescaped) to a temporary file beside
// path, owner-only (0600), then renames it over path, so a crash never leaves half a file. Prints
// "[-] Erro ao salvar config.json: ..." and returns false on any failure.
bool save_app_config(const AppConfig& config,
                     const std::filesystem::path& path = get_config_path());

// How a setting shows in an entry: a text is itself, an integer its decimal digits; anything else
// its JSON form.
std::string config_text(const nlohmann::ordered_json& value);

// How a setting drives a switch: false, null, 0, "", [] and {} are off; everything else is on.
bool config_truth(const nlohmann::ordered_json& value);

// A decimal integer with an optional sign; nullopt for anything else (blanks included: callers
// trim first).
std::optional<long long> parse_decimal_integer(std::string_view text);

}  // namespace talvori
