#pragma once
// The window's settings file "config.json" in the application directory (see app_dirs.hpp for an
// installed program): seven known keys with defaults, unknown keys kept in place, written back
// whole on every save.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "app/app_dirs.hpp"
#include "link/agwpe_receiver.hpp"

namespace talvori {

// A value of the settings file, in JSON text, exactly as a save writes it back.
struct JsonText {
    explicit JsonText(std::string json_text) : json(std::move(json_text)) {}
    bool operator==(const JsonText&) const = default;

    std::string json;
};

// A known setting: a value of the setting's own type, or, when the file holds a value of another
// type under its key, that value as the file held it. Values are not checked against the types of
// the defaults: an odd value reaches its reader through config_text or config_truth and is written
// back unchanged until the program sets the key.
template <typename T>
using Setting = std::variant<T, JsonText>;

// "talvori1_telemetry.log" in the data directory (the application directory when writable).
std::string default_log_file_path();

// The settings record, defaults as constructed. A save writes the known keys in the order of the
// members, then the keys that only the file holds, in the file's order.
struct Settings {
    Setting<std::string> host = std::string("127.0.0.1");
    Setting<long long> port = 8100LL;
    Setting<std::string> language = std::string("en");
    Setting<bool> auto_reconnect = true;
    Setting<bool> auto_save = true;
    Setting<std::string> log_file_path = default_log_file_path();
    Setting<std::string> agwpe_password = std::string(DEFAULT_AGWPE_PASSWORD);
    std::vector<std::pair<std::string, JsonText>> other_keys{};

    bool operator==(const Settings&) const = default;
};

// "config.json" in the configuration directory (the application directory when writable).
std::filesystem::path get_config_path();

// The settings that the text of a settings file holds, laid over the defaults as load_app_config
// describes; a text that is no object gives the defaults. Throws std::exception on a malformed text
// or one that begins with a byte-order mark.
Settings parse_app_config(std::string_view text);

// The text that a save writes: two-blank indentation, UTF-8 unescaped.
std::string app_config_text(const Settings& settings);

// Never fails: a missing file gives the defaults silently; an unreadable or malformed one (a
// byte-order mark included) prints "[-] Erro ao carregar config.json: ..." and gives the defaults.
// A file's object is laid over the defaults: a known key takes the file's value, whatever its
// type; when a key appears twice, the later value wins.
Settings load_app_config(const std::filesystem::path& path = get_config_path());

// Writes app_config_text(settings) to a temporary file beside path, owner-only (0600), then
// renames it over path, so a crash never leaves half a file. Prints
// "[-] Erro ao salvar config.json: ..." and returns false on any failure.
bool save_app_config(const Settings& settings,
                     const std::filesystem::path& path = get_config_path());

// How a setting shows in an entry: a text is itself, an integer its decimal digits; anything else
// its JSON form.
std::string config_text(const Setting<std::string>& setting);
std::string config_text(const Setting<long long>& setting);

// How a setting drives a switch: false, null, 0, "", [] and {} are off; everything else is on.
bool config_truth(const Setting<bool>& setting);

// A decimal integer with an optional sign, leading zeros allowed ("017" is 17); nullopt for
// anything else (blanks included: callers trim first). An integer too large for long long gives
// the nearest bound: it is still an integer, and reaches the client as out of range.
std::optional<long long> parse_decimal_integer(std::string_view text);

// A port read as an integer, for the link client: a value too large for its int never wraps
// round into a valid port, it stays out of range, where the client reports it.
int saturated_port(long long value);

}  // namespace talvori
