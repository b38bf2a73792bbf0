// The orbit layer's speed: one propagation (near earth, deep space), one look from a station,
// the passes of seven days, and Vallado's whole verification set. Goals: a near-earth
// propagation within 0.5 µs, seven days of passes under 10 ms. bench/orbit_side_by_side.py runs
// the same work with python-sgp4 beside it.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "frames.hpp"
#include "pass_search.hpp"
#include "sgp4.hpp"
#include "tle.hpp"

namespace talvori::orbit {
namespace {

using namespace std::chrono;

// Vallado's verification set's sun-synchronous (28057) and Molniya (08195) orbits.
const Elements& near_earth() {
    static const Elements e =
        parse_tle("1 28057U 03049A   06177.78615833  .00000060  00000-0  35940-4 0  1836",
                  "2 28057  98.4283 247.6961 0000884  88.1964 271.9322 14.35478080140550");
    return e;
}
const Elements& deep_space() {
    static const Elements e =
        parse_tle("1 08195U 75081A   06176.33215444  .00000099  00000-0  11873-3 0   813",
                  "2 08195  64.1586 279.0717 6877146 264.7651  20.2257  2.00491383225656");
    return e;
}

// One propagation at a new time each call, over a day from the epoch.
void propagate_over_a_day(benchmark::State& state, const Elements& elements) {
    const Sgp4 sgp4(elements);
    double minutes = 0.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(sgp4.propagate_minutes(minutes));
        minutes = minutes < 1440.0 ? minutes + 0.37 : 0.0;
    }
}
void BM_PropagateNearEarth(benchmark::State& state) {
    propagate_over_a_day(state, near_earth());
}
void BM_PropagateDeepSpace(benchmark::State& state) {
    propagate_over_a_day(state, deep_space());
}
BENCHMARK(BM_PropagateNearEarth);
BENCHMARK(BM_PropagateDeepSpace);

const Station& lisbon() {
    static const Station station(Geodetic{38.7, -9.1, 80.0});
    return station;
}

// Propagation, sidereal time, Earth-fixed frame, look angles.
void BM_LookNearEarth(benchmark::State& state) {
    const Sgp4 sgp4(near_earth());
    const UtcTime epoch = floor<milliseconds>(near_earth().epoch);
    milliseconds after{0};
    for (auto _ : state) {
        benchmark::DoNotOptimize(look(sgp4, lisbon(), epoch + after));
        after = after < 24h ? after + 22'200ms : 0ms;
    }
}
BENCHMARK(BM_LookNearEarth);

void BM_PassesSevenDays(benchmark::State& state) {
    const Sgp4 sgp4(near_earth());
    const UtcTime from = floor<milliseconds>(near_earth().epoch);
    std::size_t passes = 0;
    for (auto _ : state) {
        const PassSearch found = find_passes(sgp4, lisbon(), from, from + 24h * 7);
        passes = found.passes.size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["passes"] = double(passes);
    state.SetLabel("28057 over 38.7 N 9.1 W, minimum elevation 0");
}
BENCHMARK(BM_PassesSevenDays)->Unit(benchmark::kMillisecond);

// Every element set of SGP4-VER.TLE initialised and run over its start, stop and step, up to
// its first error: what the verification test does, without the comparisons.
void BM_VerificationSet(benchmark::State& state) {
    const std::filesystem::path path =
        std::filesystem::path(TALVORI_SGP4_VERIFICATION_DIR) / "SGP4-VER.TLE";
    std::ifstream in(path);
    if (!in) {
        state.SkipWithError("the verification set is missing: install python3-sgp4");
        return;
    }
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("1 ", 0) == 0 || line.rfind("2 ", 0) == 0) lines.push_back(line);

    std::size_t propagations = 0;
    for (auto _ : state) {
        propagations = 0;
        for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
            const Sgp4 sgp4(parse_tle(lines[i], lines[i + 1], TleChecksums::ignore));
            if (!sgp4.propagate_minutes(0.0).ok()) continue;
            std::istringstream run(lines[i + 1].substr(69));
            double start = 0, stop = 0, step = 0;
            run >> start >> stop >> step;
            for (double t = start; t <= stop; t += step) {
                ++propagations;
                if (!sgp4.propagate_minutes(t).ok()) break;
            }
        }
        benchmark::DoNotOptimize(propagations);
    }
    state.counters["propagations"] = double(propagations);
}
BENCHMARK(BM_VerificationSet)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace talvori::orbit

BENCHMARK_MAIN();
