/*
 * Loads and saves config.json as an ordered JSON object laid over built-in defaults, and reads its
 * values leniently. Loading keeps every default key the file does not set. On any read or parse
 * error it prints a line and falls back to all the defaults. Saving replaces the file in one step
 * with owner-only permissions.
 */
#include "app/settings.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <limits>
#include <iostream>
#include <stdexcept>

#include "app/files.hpp"

namespace talvori {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view UTF8_BOM = "\xEF\xBB\xBF";

void print_line(std::string_view prefix, std::string_view detail) {
    std::cout << prefix << detail << '\n' << std::flush;
}

}  // namespace

fs::path get_config_path() {
    return get_config_dir() / "config.json";
}

AppConfig default_app_config() {
    AppConfig c = AppConfig::object();
    c["host"] = "127.0.0.1";
    c["port"] = 8100;
    c["language"] = "en";
    c["auto_reconnect"] = true;
    c["auto_save"] = true;
    c["log_file_path"] = (get_data_dir() / "talvori1_telemetry.log").string();
    c["agwpe_password"] = "WQX";
    return c;
}

AppConfig load_app_config(const fs::path& path) {
    AppConfig config = default_app_config();
    std::error_code ec;
    // A missing file, or one whose existence cannot be checked, gives the defaults without a
    // message.
    if (!fs::exists(path, ec)) return config;
    try {
        const FileRead file = read_file_bytes(path.string());
        if (!file.ok) throw std::runtime_error(file.error);
        const std::string_view text(reinterpret_cast<const char*>(file.bytes.data()),
                                    file.bytes.size());
        // The JSON parser would skip a byte-order mark silently; the settings file must not have
        // one.
        if (text.starts_with(UTF8_BOM))
            throw std::runtime_error("the file begins with a UTF-8 byte-order mark");
        const AppConfig parsed = AppConfig::parse(text);
        // Valid JSON that is not an object is ignored without a message.
        if (!parsed.is_object()) return config;
        // Each top-level key of the file replaces the default's, so a file with only "port" keeps
        // the other defaults; a nested object replaces the default whole.
        for (const auto& [key, value] : parsed.items()) config[key] = value;
    } catch (const std::exception& e) {
        print_line("[-] Erro ao carregar config.json: ", e.what());
        // On any failure the whole file is ignored, not just the keys after the error.
        return default_app_config();
    }
    return config;
}

bool save_app_config(const AppConfig& config, const fs::path& path) {
    try {
        // The file holds the AGWPE login password: it is created owner-only.
        write_file_atomically(path, config.dump(2, ' ', false), S_IRUSR | S_IWUSR);
        return true;
    } catch (const std::exception& e) {
        print_line("[-] Erro ao salvar config.json: ", e.what());
        return false;
    }
}

std::string config_text(const nlohmann::ordered_json& value) {
    // Strings come out bare and anything else as its JSON text: 8100 gives "8100" and true gives
    // "true".
    if (value.is_string()) return value.get<std::string>();
    return value.dump();
}

bool config_truth(const nlohmann::ordered_json& value) {
    switch (value.type()) {
        case nlohmann::ordered_json::value_t::null:
            return false;
        case nlohmann::ordered_json::value_t::boolean:
            return value.get<bool>();
        case nlohmann::ordered_json::value_t::number_integer:
        case nlohmann::ordered_json::value_t::number_unsigned:
        case nlohmann::ordered_json::value_t::number_float:
            // Every number counts by its value as a double: 0 and 0.0 are false, while -1 and 0.5
            // are true.
            return value.get<double>() != 0.0;
        case nlohmann::ordered_json::value_t::string:
            return !value.get_ref<const std::string&>().empty();
        case nlohmann::ordered_json::value_t::array:
        case nlohmann::ordered_json::value_t::object:
            return !value.empty();
        // Any other type, such as binary, counts as true.
        default:
            return true;
    }
}

std::optional<long long> parse_decimal_integer(std::string_view text) {
    // from_chars takes a minus sign but not a plus sign.
    if (text.starts_with('+')) {
        text.remove_prefix(1);
        // After the plus, only a digit may follow, so "+" and "+-5" are refused rather than read
        // by from_chars.
        if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    }
    long long v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // Any character left over refuses the whole text: "12ab" and " 12" give nullopt, and so does
    // an empty text.
    if (end != text.data() + text.size()) return std::nullopt;
    // An out-of-range number saturates: twenty nines give the largest long long, and with a minus
    // sign the smallest.
    if (ec == std::errc::result_out_of_range) {
        return text.starts_with('-') ? std::numeric_limits<long long>::min()
                                     : std::numeric_limits<long long>::max();
    }
    if (ec != std::errc{}) return std::nullopt;
    return v;
}

int saturated_port(long long value) {
    // Clamps into int: 70000 stays as it is, and 5000000000 becomes 2147483647.
    return static_cast<int>(std::clamp<long long>(value, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max()));
}

}  // namespace talvori
