// Decodes 9600 bps G3RUH audio and prints one line per frame: the sample of its last bit, the
// quality figures, the decoder and the frame in hex; then the count and the speed on stderr.
//   modem_decode [--fast] [--no-fix] [--filters C:S[:D],...] [--slicers L,...] [--tries N] [--flips
//   N]
//                [--max-cost C] [--fix-ebn0 DB]
//                [--channel N] FILE
//   modem_decode --rate 48000 -          (raw s16le mono on standard input)
#include <fmt/format.h>
#include <fmt/ranges.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

#include "audio_source.hpp"
#include "g3ruh_demodulator.hpp"

namespace {

// Splits on every comma and keeps empty items. "a,,b" gives "a", "", "b"; "" gives one empty item;
// a trailing comma gives a trailing empty item.
std::vector<std::string> split(const std::string& text) {
    std::vector<std::string> items;
    std::size_t from = 0;
    while (from <= text.size()) {
        // npos is clamped to the size so the last item runs to the end. Then from passes the size
        // and the loop stops.
        const std::size_t comma = std::min(text.find(',', from), text.size());
        items.push_back(text.substr(from, comma - from));
        from = comma + 1;
    }
    return items;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace talvori;
    std::string path;
    double rate = 0;
    int channel = 0;
    DemodulatorOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // This replaces every option set so far, so flags placed before --fast are lost.
        if (arg == "--fast") {
            options = single_decoder_options();
        } else if (arg == "--filters" && i + 1 < argc) {  // CUTOFF:SPAN[:DEEMPHASIS],...
            options.filters.clear();
            for (const std::string& item : split(argv[++i])) {
                // "1200:4" gives 1200, 4 and 0. "1200:4:75" gives 1200, 4 and 75, because stod on
                // the middle part stops at the second colon.
                const auto colon = item.find(':');
                const auto second = item.find(':', colon + 1);
                options.filters.push_back(
                    {std::stod(item.substr(0, colon)), std::stod(item.substr(colon + 1)),
                     second == std::string::npos ? 0.0 : std::stod(item.substr(second + 1))});
            }
        } else if (arg == "--slicers" && i + 1 < argc) {  // LEVEL,LEVEL...
            options.slicer_levels.clear();
            for (const std::string& item : split(argv[++i])) {
                options.slicer_levels.push_back(std::stof(item));
            }
        } else if (arg == "--tries" && i + 1 < argc) {
            options.fix_limits.max_tries = std::stoi(argv[++i]);
        } else if (arg == "--flips" && i + 1 < argc) {
            options.fix_limits.max_flips = std::stoi(argv[++i]);
        } else if (arg == "--max-cost" && i + 1 < argc) {
            options.fix_limits.max_cost = std::stof(argv[++i]);
        } else if (arg == "--fix-ebn0" && i + 1 < argc) {  // below it, fixed frames carry text
            options.fix_limits.min_ebn0_db = std::stod(argv[++i]);
        } else if (arg == "--no-fix") {
            options.fix = false;
        } else if (arg == "--rate" && i + 1 < argc) {
            rate = std::stod(argv[++i]);
        } else if (arg == "--channel" && i + 1 < argc) {
            // Channels count from 1 on the command line and from 0 inside.
            channel = std::stoi(argv[++i]) - 1;
        } else {
            // Any other argument, including an unknown flag or a flag missing its value, becomes
            // the path, and the last one wins.
            path = arg;
        }
    }
    if (path.empty()) {
        fmt::print(stderr, "usage: {} [--fast] [--no-fix] [--channel N] FILE | --rate HZ -\n",
                   argv[0]);
        return 2;
    }
    try {
        std::unique_ptr<AudioSource> source;
        if (path == "-") {
            // For "-" the rate comes only from --rate, which stays 0 when it is not given.
            source = std::make_unique<PcmStream>(0, rate, "standard input");
        } else {
            source = std::make_unique<AudioFile>(path, channel);
        }
        // The rate is taken from the source, so for a file its own rate is used and --rate is
        // ignored.
        G3ruhDemodulator demod(source->sample_rate(), options);
        std::vector<float> block(8192);
        std::vector<DemodulatedFrame> frames;
        std::int64_t samples = 0;
        int count = 0;
        const auto start = std::chrono::steady_clock::now();
        const std::clock_t cpu_start = std::clock();
        // The loop ends when read returns 0. Only the first n samples of the block are passed on.
        while (const std::size_t n = source->read(block)) {
            samples += std::int64_t(n);
            demod.process(std::span<const float>(block).first(n), frames);
            for (const DemodulatedFrame& f : frames) {
                ++count;
                fmt::print("{} {:.1f}dB {:.1f}dBFS dc={:+.3f} fix={} {} {}\n", f.end_sample,
                           f.quality.ebn0_db, f.quality.level_dbfs, f.quality.dc_offset,
                           f.quality.fixed_bits, f.quality.decoder,
                           fmt::format("{:02X}", fmt::join(f.frame, "")));
            }
            // Cleared after printing, so each frame is printed once.
            frames.clear();
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // std::clock measures this process's processor time, not the time on the clock.
        const double cpu = double(std::clock() - cpu_start) / CLOCKS_PER_SEC;
        // For example, 480,000 samples at 48 kHz are 10 s of audio. Decoded in 0.5 s of processor
        // time, that prints 20x.
        const double audio = double(samples) / source->sample_rate();
        // The processor time, not the wall clock's, on a machine that others share.
        fmt::print(stderr,
                   "{} frames in {:.1f} s of audio, {:.3f} s of processor time ({:.3f} s on the "
                   "clock): {:.0f}x real time\n",
                   count, audio, cpu, seconds, audio / cpu);
    } catch (const std::exception& e) {
        // Errors from the source or the demodulator end with status 1, while a missing path gives
        // 2.
        fmt::print(stderr, "{}\n", e.what());
        return 1;
    }
    return 0;
}
