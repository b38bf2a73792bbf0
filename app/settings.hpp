#pragma once
// The window's settings file "config.json" in the application directory (see app_dirs.hpp for an
// installed program): seven known keys with defaults, unknown keys kept in place, written back
// whole on every save.
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "app/app_dirs.hpp"

namespace talvori {

// Ordered key -> any JSON value. Known keys first, in the order of default_app_config(), then the
// keys that only the file holds, in the file's order.
using AppConfig = nlohmann::ordered_json;

// "config.json" in the configuration directory (the application directory when writable).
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

// A decimal integer with an optional sign, leading zeros allowed ("017" is 17); nullopt for
// anything else (blanks included: callers trim first). An integer too large for long long gives
// the nearest bound: it is still an integer, and reaches the client as out of range.
std::optional<long long> parse_decimal_integer(std::string_view text);

// A port read as an integer, for the link client: a value too large for its int never wraps
// round into a valid port, it stays out of range, where the client reports it.
int saturated_port(long long value);

}  // namespace talvori
