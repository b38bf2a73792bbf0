// Writes a telemetry archive of realistic passes for the benchmarks: a million beacons by
// default, about seven years of four to six passes a day, stored in large batches as a recording
// import stores them. Reproducible: the same beacons on every run.
//
// Usage: make_archive OUTPUT.sqlite [BEACONS]
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "archive_writer.hpp"
#include "pass_beacons.hpp"

namespace {

// 2019-01-01 00:00:00 UTC.
constexpr std::int64_t FIRST_MS = 1'546'300'800'000;
constexpr std::int64_t BATCH = 50'000;

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::cerr << "usage: make_archive OUTPUT.sqlite [BEACONS]\n";
        return 2;
    }
    const std::filesystem::path path = argv[1];
    const std::int64_t beacons = argc == 3 ? std::atoll(argv[2]) : 1'000'000;
    if (beacons <= 0 || std::filesystem::exists(path)) {
        std::cerr << "make_archive: " << path.string()
                  << " exists or the beacon count is not positive\n";
        return 2;
    }
    using namespace talvori;
    const auto began = std::chrono::steady_clock::now();
    try {
        ArchiveWriter writer(path, "bench-station");
        tools::PassBeacons passes(FIRST_MS);
        for (std::int64_t i = 0; i < beacons; ++i) {
            const auto heard = passes.next();
            DecodedFrame frame = parse_talvori_frame(heard.frame, "KISS",
                                                     RxTime(std::chrono::milliseconds(heard.ms)));
            frame.time_origin = TimeOrigin::recorded;
            writer.add(frame);
            if ((i + 1) % BATCH == 0) writer.commit();
        }
        writer.commit();
    } catch (const std::exception& e) {
        std::cerr << "make_archive: " << e.what() << '\n';
        return 1;
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - began;
    std::cout << path.string() << ": " << beacons << " beacons, "
              << std::filesystem::file_size(path) << " bytes, " << took.count() << " s\n";
    return 0;
}
