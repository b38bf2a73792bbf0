// The settings reader on any file content: it refuses a bad text with an exception and nothing
// else, and what it reads writes back as a text that reads back the same, odd values of the known
// keys and the keys that only the file holds included. Text in memory: the file layer is the unit
// tests' business.
#include <exception>
#include <optional>

#include "settings.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::optional<talvori::Settings> read;
    try {
        read = talvori::parse_app_config(text);
    } catch (const std::exception&) {
        return 0;
    }
    if (talvori::parse_app_config(talvori::app_config_text(*read)) != *read) __builtin_trap();
    return 0;
}
