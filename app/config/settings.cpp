#include "settings.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <iostream>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <type_traits>

#include "files.hpp"
#include "pg_connection.hpp"

namespace talvori {
namespace fs = std::filesystem;

namespace {

// Keeps the members of an object in their order.
using Json = nlohmann::ordered_json;

constexpr std::string_view UTF8_BOM = "\xEF\xBB\xBF";

// Calls f(key, member) for each known key of the record, in the order of the file.
template <typename S, typename F>
void for_each_known(S& settings, F&& f) {
    f("host", settings.host);
    f("port", settings.port);
    f("language", settings.language);
    f("auto_reconnect", settings.auto_reconnect);
    f("auto_save", settings.auto_save);
    f("log_file_path", settings.log_file_path);
    f("agwpe_password", settings.agwpe_password);
    f("archive_enabled", settings.archive_enabled);
    f("archive_path", settings.archive_path);
    f("station_name", settings.station_name);
    f("sids_enabled", settings.sids_enabled);
    f("sids_url", settings.sids_url);
    f("norad_id", settings.norad_id);
    f("station_callsign", settings.station_callsign);
    f("station_lat", settings.station_lat);
    f("station_lon", settings.station_lon);
    f("sids_all_frames", settings.sids_all_frames);
    f("sids_timeout", settings.sids_timeout);
    f("network_archive_url", settings.network_archive_url);
    f("network_sync_enabled", settings.network_sync_enabled);
    f("station_altitude_m", settings.station_altitude_m);
    f("downlink_hz", settings.downlink_hz);
    f("tle_path", settings.tle_path);
    f("min_elevation_deg", settings.min_elevation_deg);
    f("connection_type", settings.connection_type);
    f("kiss_host", settings.kiss_host);
    f("kiss_port", settings.kiss_port);
    f("tle_url", settings.tle_url);
    f("tle_max_age_days", settings.tle_max_age_days);
    f("tle_timeout", settings.tle_timeout);
    f("beacon_period_s", settings.beacon_period_s);
    f("limits_path", settings.limits_path);
    f("alarm_webhook_url", settings.alarm_webhook_url);
    f("audio_device", settings.audio_device);
    f("audio_rate", settings.audio_rate);
}

// The network archive's password never sits in the settings file in the clear; libpq reads it
// from the environment or the user's password file.
constexpr const char* URL_PASSWORD_REFUSED =
    "a network_archive_url with a password is not kept in config.json: give the password in "
    "PGPASSWORD or ~/.pgpass";

bool url_with_password(const Setting<std::string>& url) {
    // The usual empty URL needs no parse.
    const auto* text = std::get_if<std::string>(&url);
    return text != nullptr && !text->empty() && url_has_password(*text);
}

// Whether a value of the file is a T.
template <typename T>
bool is_a(const Json& value) {
    if constexpr (std::is_same_v<T, bool>) {
        return value.is_boolean();
    } else if constexpr (std::is_same_v<T, long long>) {
        constexpr auto MAX = static_cast<unsigned long long>(std::numeric_limits<long long>::max());
        return value.is_number_integer() &&
               !(value.is_number_unsigned() && value.get<unsigned long long>() > MAX);
    } else if constexpr (std::is_same_v<T, double>) {
        return value.is_number();
    } else {
        return value.is_string();
    }
}

// A known key takes the file's value: as a T when the value is one, else as the file holds it.
template <typename T>
void take_value(Setting<T>& setting, const Json& value) {
    if (is_a<T>(value)) {
        setting = value.get<T>();
    } else {
        setting = JsonText(value.dump());
    }
}

// A known key's value as the file holds it.
template <typename T>
Json to_json(const Setting<T>& setting) {
    if (const auto* value = std::get_if<T>(&setting)) return Json(*value);
    return Json::parse(std::get<JsonText>(setting).json);
}

// The text form of a value of any type.
std::string json_text(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    return value.dump();
}

void print_line(std::string_view prefix, std::string_view detail) {
    std::cout << prefix << detail << '\n' << std::flush;
}

}  // namespace

fs::path get_config_path() {
    return get_config_dir() / "config.json";
}

std::string default_log_file_path() {
    // Looked up once: every settings record starts from it, and the look-up of the data
    // directory costs system calls.
    static const std::string path = (get_data_dir() / "talvori1_telemetry.log").string();
    return path;
}

std::string default_station_name() {
    char name[HOST_NAME_MAX + 1] = {};
    if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "unknown";
    return name;
}

fs::path archive_file(const Settings& settings, const fs::path& data_dir) {
    const fs::path path = config_text(settings.archive_path);
    return path.is_absolute() ? path : data_dir / path;
}

std::string station_of(const Settings& settings) {
    const std::string name = config_text(settings.station_name);
    return name.empty() ? default_station_name() : name;
}

bool uses_kiss(const Settings& settings) {
    const auto* type = std::get_if<std::string>(&settings.connection_type);
    return type != nullptr && *type == CONNECTION_KISS;
}

bool uses_sound_card(const Settings& settings) {
    const auto* type = std::get_if<std::string>(&settings.connection_type);
    return type != nullptr && *type == CONNECTION_AUDIO;
}

Settings parse_app_config(std::string_view text) {
    // The JSON parser would skip a byte-order mark silently; the settings file must not have one.
    if (text.starts_with(UTF8_BOM))
        throw std::runtime_error("the file begins with a UTF-8 byte-order mark");
    Settings settings;
    // The parser keeps the later value of a key that appears twice, in the first one's place.
    const Json parsed = Json::parse(text);
    if (!parsed.is_object()) return settings;
    for (const auto& item : parsed.items()) {
        // Named, not bound: a lambda may not capture a structured binding in clang 14.
        const std::string& key = item.key();
        const Json& value = item.value();
        bool known = false;
        for_each_known(settings, [&](std::string_view name, auto& member) {
            if (name != key) return;
            take_value(member, value);
            known = true;
        });
        if (!known) settings.other_keys.emplace_back(key, JsonText(value.dump()));
    }
    if (url_with_password(settings.network_archive_url)) {
        print_line("[-] Erro ao carregar config.json: ", URL_PASSWORD_REFUSED);
        settings.network_archive_url = std::string();
    }
    return settings;
}

std::string app_config_text(const Settings& settings) {
    Json record = Json::object();
    for_each_known(settings, [&](std::string_view name, const auto& member) {
        record[std::string(name)] = to_json(member);
    });
    for (const auto& [key, value] : settings.other_keys) record[key] = Json::parse(value.json);
    return record.dump(2, ' ', false);
}

Settings load_app_config(const fs::path& path) {
    std::error_code ec;
    if (!fs::exists(path, ec)) return Settings{};
    try {
        const FileRead file = read_file_bytes(path.string());
        if (!file.ok) throw std::runtime_error(file.error);
        return parse_app_config(
            std::string_view(reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size()));
    } catch (const std::exception& e) {
        print_line("[-] Erro ao carregar config.json: ", e.what());
        return Settings{};
    }
}

bool save_app_config(const Settings& settings, const fs::path& path) {
    try {
        if (url_with_password(settings.network_archive_url)) {
            throw std::runtime_error(URL_PASSWORD_REFUSED);
        }
        // The file holds the AGWPE login password: it is created owner-only.
        write_file_atomically(path, app_config_text(settings), S_IRUSR | S_IWUSR);
        return true;
    } catch (const std::exception& e) {
        print_line("[-] Erro ao salvar config.json: ", e.what());
        return false;
    }
}

std::string config_text(const Setting<std::string>& setting) {
    if (const auto* text = std::get_if<std::string>(&setting)) return *text;
    return json_text(Json::parse(std::get<JsonText>(setting).json));
}

std::string config_text(const Setting<long long>& setting) {
    if (const auto* number = std::get_if<long long>(&setting)) return std::to_string(*number);
    return json_text(Json::parse(std::get<JsonText>(setting).json));
}

std::optional<double> config_number(const Setting<double>& setting) {
    if (const auto* number = std::get_if<double>(&setting)) return *number;
    return std::nullopt;
}

bool config_truth(const Setting<bool>& setting) {
    if (const auto* on = std::get_if<bool>(&setting)) return *on;
    const Json value = Json::parse(std::get<JsonText>(setting).json);
    switch (value.type()) {
        case Json::value_t::null:
            return false;
        case Json::value_t::boolean:
            return value.get<bool>();
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float:
            return value.get<double>() != 0.0;
        case Json::value_t::string:
            return !value.get_ref<const std::string&>().empty();
        case Json::value_t::array:
        case Json::value_t::object:
            return !value.empty();
        default:
            return true;
    }
}

std::optional<long long> parse_decimal_integer(std::string_view text) {
    // from_chars takes a minus sign but not a plus sign.
    if (text.starts_with('+')) {
        text.remove_prefix(1);
        if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    }
    long long v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (end != text.data() + text.size()) return std::nullopt;
    if (ec == std::errc::result_out_of_range) {
        return text.starts_with('-') ? std::numeric_limits<long long>::min()
                                     : std::numeric_limits<long long>::max();
    }
    if (ec != std::errc{}) return std::nullopt;
    return v;
}

int saturated_port(long long value) {
    return static_cast<int>(std::clamp<long long>(value, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max()));
}

}  // namespace talvori
