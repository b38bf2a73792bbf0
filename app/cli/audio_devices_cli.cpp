/*
 * Prints the audio server's capture devices as aligned columns with status 0, or one line on
 * standard error and status 1 when listing throws an AudioError.
 */
#include "audio_devices_cli.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <iostream>

#include "audio_devices.hpp"
#include "audio_source.hpp"
#include "console.hpp"

namespace talvori {

int run_list_audio_devices() {
    std::vector<AudioDevice> devices;
    try {
        devices = list_audio_devices();
    } catch (const AudioError& e) {
        std::cerr << "[-] Cannot list the audio devices: " << e.what() << '\n';
        return 1;
    }
    if (devices.empty()) print("[*] The audio server offers no capture device");
    // The widths are the longest name and description, so the columns line up; with no device only
    // the notice prints, still status 0.
    std::size_t name_width = 0, description_width = 0;
    for (const AudioDevice& d : devices) {
        name_width = std::max(name_width, d.name.size());
        description_width = std::max(description_width, d.description.size());
    }
    for (const AudioDevice& d : devices) {
        print(fmt::format("{:<{}}  {:<{}}  {:>6} Hz{}", d.name, name_width, d.description,
                          description_width, d.default_rate, d.monitor ? "  (monitor)" : ""));
    }
    return 0;
}

}  // namespace talvori
