// Noisy 9600 bps audio for the modem's sensitivity benchmark: for each Eb/N0 from 5 to 14 dB,
// a WAV file of N beacons modulated by the project's modulator, with one impairment, and the
// beacons' AX.25 frames in hex, one a line, to count what a demodulator got right.
//   g3ruh_sweep OUTDIR RATE IMPAIRMENT [N [SEED]]
// writes OUTDIR/IMPAIRMENT_RATE_EBN0.wav for EBN0 = 5..14 and OUTDIR/IMPAIRMENT_RATE.hex.
// IMPAIRMENT: clean, clock+0.3%, clock-0.3%, dc (0.2 full scale), lowgain (-30 dB),
// inverted, deemphasis (75 us), or noise (one hour of noise alone, for false frames; EBN0 = 0).
// SEED (default 0) draws other beacons and other noise: a fresh sample of the same conditions.
#include <fmt/format.h>
#include <fmt/ranges.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>

#include "channel_impairments.hpp"
#include "g3ruh_modulator.hpp"
#include "pass_beacons.hpp"
#include "wav_file.hpp"

namespace {

using talvori::tools::Impairments;

struct Case {
    double clock_offset = 0;
    Impairments impairments;
};

const std::map<std::string, Case>& cases() {
    static const std::map<std::string, Case> table = {
        {"clean", {}},
        {"clock+0.3%", {0.003, {}}},
        {"clock-0.3%", {-0.003, {}}},
        {"dc", {0, {.dc_offset = 0.2}}},
        {"lowgain", {0, {.gain = 0.0316}}},
        {"inverted", {0, {.inverted = true}}},
        {"deemphasis", {0, {.deemphasis_us = 75}}},
    };
    return table;
}

constexpr int NOISE_SECONDS = 3600;

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        fmt::print(stderr, "usage: {} OUTDIR RATE IMPAIRMENT [N [SEED]]\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    const int rate = std::stoi(argv[2]);
    const std::string name = argv[3];
    const int count = argc > 4 ? std::stoi(argv[4]) : 100;
    const auto seed = static_cast<std::uint32_t>(argc > 5 ? std::stoul(argv[5]) : 0);

    if (name == "noise") {
        std::vector<float> samples(static_cast<std::size_t>(NOISE_SECONDS) * rate, 0.0f);
        talvori::tools::impair(samples, rate, {.ebn0_db = 0, .seed = 1 + seed});
        const std::string path = fmt::format("{}/noise_{}.wav", dir, rate);
        if (!talvori::tools::write_audio_file(path, samples, rate)) {
            std::perror(path.c_str());
            return 1;
        }
        return 0;
    }
    const auto found = cases().find(name);
    if (found == cases().end()) {
        fmt::print(stderr, "unknown impairment {}\n", name);
        return 2;
    }
    talvori::tools::PassBeacons beacons(1788703402000, 20260906 + seed);
    std::vector<talvori::Bytes> frames;
    std::ofstream list(fmt::format("{}/{}_{}.hex", dir, name, rate));
    for (int i = 0; i < count; ++i) {
        frames.push_back(beacons.next().frame);
        list << fmt::format("{:02X}\n", fmt::join(frames.back(), ""));
    }
    const std::vector<float> clean =
        talvori::modulate_g3ruh(frames, {double(rate), found->second.clock_offset});
    for (int ebn0 = 5; ebn0 <= 14; ++ebn0) {
        std::vector<float> samples = clean;
        Impairments impairments = found->second.impairments;
        impairments.ebn0_db = ebn0;
        impairments.seed = static_cast<std::uint32_t>(ebn0 * 1000 + rate) + seed * 1000003;
        talvori::tools::impair(samples, rate, impairments);
        const std::string path = fmt::format("{}/{}_{}_{}.wav", dir, name, rate, ebn0);
        if (!talvori::tools::write_audio_file(path, samples, rate)) {
            std::perror(path.c_str());
            return 1;
        }
    }
    return 0;
}
