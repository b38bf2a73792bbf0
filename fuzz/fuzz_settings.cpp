// The settings loader on any file content: it never fails, and what it saves loads back the
// same, odd values of the known keys and the keys that only the file holds included.
#include <unistd.h>

#include <fstream>
#include <iostream>

#include "settings.hpp"

namespace {

const std::filesystem::path& scratch() {
    static const std::filesystem::path dir = [] {
        // In memory when the machine has it: every save syncs the file to its disk.
        const std::filesystem::path shm = "/dev/shm";
        auto d =
            (std::filesystem::is_directory(shm) ? shm : std::filesystem::temp_directory_path()) /
            ("talvori_fuzz_settings_" + std::to_string(getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The loader reports bad files on standard output; keep the fuzzer's output readable.
    static const bool quiet = (std::cout.setstate(std::ios::badbit), true);
    (void)quiet;
    const auto in = scratch() / "config.json";
    std::ofstream(in, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    const talvori::Settings loaded = talvori::load_app_config(in);
    const auto out = scratch() / "saved.json";
    if (!talvori::save_app_config(loaded, out)) __builtin_trap();
    if (talvori::load_app_config(out) != loaded) __builtin_trap();
    return 0;
}
