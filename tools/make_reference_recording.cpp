// Writes the reference recording: one pass of Talvori-1 over a portable station on 2026-09-06,
// as a sound modem records it (.kss): every frame preceded by a time-stamp frame (KISS command
// 0x09, 8-byte big-endian milliseconds, KISS-escaped like the frames). Reproducible: the same
// bytes on every run.
//
// Usage: make_reference_recording OUTPUT.kss
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "beacon_builder.hpp"
#include "kiss.hpp"

namespace {

using namespace talvori;
using namespace talvori::tools;

constexpr int BEACONS = 42;
constexpr std::int64_t BEACON_INTERVAL_MS = 14'000;
// 2026-09-06 14:03:22.641 UTC: acquisition of signal.
constexpr std::int64_t AOS_MS = 1'788'703'402'641;

// Small deterministic generator, so the file never depends on the library's random engines.
struct Lcg {
    std::uint32_t state = 20260906;
    std::uint32_t next() { return state = state * 1664525u + 1013904223u; }
    int range(int lo, int hi) { return lo + static_cast<int>(next() >> 8) % (hi - lo + 1); }
};

BeaconValues beacon_at(int i, Lcg& rng) {
    BeaconValues v;
    v.beacon_id = static_cast<std::uint8_t>(156 + i);
    v.beacon_type = 1;
    // The on-board receiver hears the station best near the culmination of the pass.
    const double elevation = std::sin(M_PI * (i + 0.5) / BEACONS);
    v.rssi = i % 9 == 4 ? 0 : static_cast<std::uint8_t>(112 - 34 * elevation + rng.range(-2, 2));
    v.cmd_heard = static_cast<std::uint16_t>(3 + i / 14);
    v.bootcount = 1;
    // Sunlit: charging slowly, with a little converter noise.
    v.battery_mv = static_cast<std::uint16_t>(7952 + i * 1.3 + rng.range(-4, 4));
    v.uptime_sec = static_cast<std::uint32_t>(17545 + i * BEACON_INTERVAL_MS / 1000);
    for (int s = 0; s < 9; ++s) {
        const double phase = (i * 9 + s) * 0.05;
        SensorSample& x = v.samples[static_cast<std::size_t>(s)];
        x.sample_num = s + 1;
        x.time_sec = v.uptime_sec - static_cast<std::uint32_t>(2 * (8 - s));
        x.gss_a = static_cast<std::uint16_t>(1100 + 300 * std::sin(phase) + rng.range(-6, 6));
        x.gss_b = static_cast<std::uint16_t>(820 + 260 * std::cos(phase) + rng.range(-6, 6));
        x.gss_c = static_cast<std::uint16_t>(180 + 90 * std::sin(phase + 1.3) + rng.range(-4, 4));
        x.gss_d = static_cast<std::uint16_t>(60 + 40 * std::cos(phase + 0.4) + rng.range(-3, 3));
        x.ess_x = static_cast<std::uint8_t>(128 + 20 * std::sin(phase * 0.7) + rng.range(-1, 1));
        x.ess_y = static_cast<std::uint8_t>(76 + 12 * std::cos(phase * 0.7) + rng.range(-1, 1));
        x.illum = {static_cast<std::uint8_t>(240 + rng.range(-10, 10)),
                   static_cast<std::uint8_t>(232 + rng.range(-12, 12)),
                   static_cast<std::uint8_t>(182 + rng.range(-8, 8))};
    }
    return v;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make_reference_recording OUTPUT.kss\n";
        return 2;
    }
    Lcg rng;
    Bytes file;
    int escaped_stamps = 0, foreign = 0;
    auto append = [&](std::int64_t ms, const Bytes& ax25) {
        const Bytes stamp = kss_timestamp_frame(ms);
        escaped_stamps += stamp.size() > 11;
        file.insert(file.end(), stamp.begin(), stamp.end());
        const Bytes frame = kiss_frame(0x00, ax25);
        file.insert(file.end(), frame.begin(), frame.end());
    };
    for (int i = 0; i < BEACONS; ++i) {
        const std::int64_t ms = AOS_MS + i * BEACON_INTERVAL_MS + rng.range(0, 900);
        append(ms, ax25_ui_frame("CQ", "QT7KNX", beacon_payload(beacon_at(i, rng))));
        if (i % 8 == 3) {  // another station on the frequency
            const std::string text =
                "=2332.50S/04652.10W-portable station, 73 #" + std::to_string(i);
            append(ms + 4'000 + rng.range(0, 900),
                   ax25_ui_frame("APRS", "PY2KQA", Bytes(text.begin(), text.end())));
            ++foreign;
        }
    }
    std::ofstream out(argv[1], std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()),
              static_cast<std::streamsize>(file.size()));
    if (!out) {
        std::cerr << "cannot write " << argv[1] << '\n';
        return 1;
    }
    std::cout << argv[1] << ": " << BEACONS << " beacons, " << foreign << " other frames, "
              << escaped_stamps << " escaped time stamps, " << file.size() << " bytes\n";
    return 0;
}
