#pragma once
// The window's settings file "config.json" in the application directory (see app_dirs.hpp for an
// installed program): known keys with defaults, unknown keys kept in place, written back
// whole on every save.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "agwpe_receiver.hpp"
#include "app_dirs.hpp"
#include "modem_defaults.hpp"
#include "sids_request.hpp"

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

// The telemetry archive's file name; a relative archive_path lies in the data directory, beside
// the automatic log.
inline constexpr std::string_view DEFAULT_ARCHIVE_FILE = "talvori1_archive.sqlite";

// CelesTrak's GP query for one object as OMM JSON. SatNOGS DB's TLE endpoint serves as well:
// "https://db.satnogs.org/api/tle/?norad_cat_id={norad_id}&format=json".
inline constexpr std::string_view DEFAULT_TLE_URL =
    "https://celestrak.org/NORAD/elements/gp.php?CATNR={norad_id}&FORMAT=JSON";

// The values of connection_type.
inline constexpr std::string_view CONNECTION_AGWPE = "agwpe";
inline constexpr std::string_view CONNECTION_KISS = "kiss";
inline constexpr std::string_view CONNECTION_AUDIO = "audio";

// The settings record, defaults as constructed. A save writes the known keys in the order of the
// members, then the keys that only the file holds, in the file's order.
struct Settings {
    Setting<std::string> host = std::string(DEFAULT_HOST);
    Setting<long long> port = static_cast<long long>(DEFAULT_AGWPE_PORT);
    Setting<std::string> language = std::string("en");
    Setting<bool> auto_reconnect = true;
    Setting<bool> auto_save = true;
    Setting<std::string> log_file_path = default_log_file_path();
    Setting<std::string> agwpe_password = std::string(DEFAULT_AGWPE_PASSWORD);
    // The telemetry archive.
    Setting<bool> archive_enabled = true;
    Setting<std::string> archive_path = std::string(DEFAULT_ARCHIVE_FILE);  // see archive_file
    Setting<std::string> station_name = std::string();                      // empty: the host name
    // Forwarding to the SatNOGS DB.
    Setting<bool> sids_enabled = false;
    Setting<std::string> sids_url = std::string(DEFAULT_SIDS_URL);
    Setting<long long> norad_id = 0LL;
    Setting<std::string> station_callsign = std::string();
    Setting<double> station_lat = 0.0;  // decimal degrees, north positive
    Setting<double> station_lon = 0.0;  // decimal degrees, east positive
    Setting<bool> sids_all_frames = false;
    Setting<double> sids_timeout = 60.0;  // seconds one request to the SatNOGS DB may last
    // The network archive (a libpq URL, never with its password) and whether the station syncs.
    Setting<std::string> network_archive_url = std::string();
    Setting<bool> network_sync_enabled = false;
    // The sky: the station's height (beside station_lat and station_lon), the downlink's
    // frequency, the elements file and the lowest elevation that counts as a pass.
    Setting<double> station_altitude_m = 0.0;
    Setting<long long> downlink_hz = 436'825'000LL;
    Setting<std::string> tle_path = std::string();
    Setting<double> min_elevation_deg = 0.0;
    // The live connection: "agwpe" (host and port above) or "kiss" (a KISS TCP server).
    Setting<std::string> connection_type = std::string(CONNECTION_AGWPE);
    Setting<std::string> kiss_host = std::string(DEFAULT_HOST);
    Setting<long long> kiss_port = static_cast<long long>(DEFAULT_KISS_PORT);
    // Where --update-tle downloads the elements from ({norad_id} stands for norad_id), how old
    // they may be before they count as stale, and how long the download may last (seconds).
    Setting<std::string> tle_url = std::string(DEFAULT_TLE_URL);
    Setting<double> tle_max_age_days = 7.0;
    Setting<double> tle_timeout = 30.0;
    // The satellite's beacon period in seconds; 0: measured from the archive's beacons.
    Setting<double> beacon_period_s = 0.0;
    // The alarms: the limits file (empty: the shipped limits.json) and where each alarm
    // transition is POSTed (empty: nowhere).
    Setting<std::string> limits_path = std::string();
    Setting<std::string> alarm_webhook_url = std::string();
    // The sound card that connection_type "audio" listens to through the built-in modem: the
    // audio server's capture device (empty: its default source) and the rate asked for (Hz).
    Setting<std::string> audio_device = std::string();
    Setting<long long> audio_rate = 48'000LL;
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

// The archive file that archive_path names: relative to the data directory.
std::filesystem::path archive_file(const Settings& settings,
                                   const std::filesystem::path& data_dir = get_data_dir());

// Whether the live connection is KISS TCP: connection_type "kiss"; anything else is AGWPE.
bool uses_kiss(const Settings& settings);

// Whether the live connection is the sound card: connection_type "audio".
bool uses_sound_card(const Settings& settings);

// The station name when none is set: the machine's host name.
std::string default_station_name();

// The station name that receptions are stored under: station_name, else the host name.
std::string station_of(const Settings& settings);

// A number setting's value; nullopt when the file holds something else under its key.
std::optional<double> config_number(const Setting<double>& setting);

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
