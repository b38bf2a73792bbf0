// The alarms' figures:
// - judging one beacon against the shipped limits (goal: at most 1 us), the reading taken from
//   the decoded beacon included;
// - replaying a large archive against them (goal: a million beacons under 2 s), given one made by
//   tools/make_archive;
// - a week of predicted passes replayed with the sky: stale alarms rise only inside passes (goal:
//   none outside). Beacons are heard every 10 s through each pass, except in every third pass
//   (silent) and the second half of every fifth (the link lost).
//
//   bench_alarms [--benchmark_...]             the judge, then the week
//   bench_alarms ARCHIVE.sqlite [--benchmark_...]   ... and the replay of that archive
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "alarm_monitor.hpp"
#include "alarm_replay.hpp"
#include "archive_writer.hpp"
#include "beacon_builder.hpp"
#include "station_alarms.hpp"

namespace talvori {
namespace {

using namespace std::chrono_literals;

// Catalogue number 28057, a sun-synchronous orbit of 98.4 degrees (Vallado's verification set).
constexpr std::string_view ELEMENTS =
    "1 28057U 03049A   06177.78615833  .00000060  00000-0  35940-4 0  1836\n"
    "2 28057  98.4283 247.6961 0000884  88.1964 271.9322 14.35478080140550\n";

Bytes beacon(std::uint32_t uptime, std::uint16_t battery_mv) {
    tools::BeaconValues v{
        .rssi = 95, .bootcount = 3, .battery_mv = battery_mv, .uptime_sec = uptime};
    for (std::size_t i = 0; i < v.samples.size(); ++i)
        v.samples[i] = {.sample_num = static_cast<int>(i), .gss_a = 100, .gss_b = 200};
    return tools::ax25_ui_frame("CQ", "TLV1", tools::beacon_payload(v));
}

void BM_JudgeDefaultLimits(benchmark::State& state) {
    AlarmMonitor monitor(load_limits(TALVORI_DEFAULT_LIMITS), {}, [] { return RxTime{}; });
    const DecodedFrame frame = parse_talvori_frame(beacon(1000, 3900), "KISS");
    BeaconTelemetry t = *frame.telemetry;
    RxTime time = RxTime(std::chrono::milliseconds(1'800'000'000'000));
    for (auto _ : state) {
        ++t.uptime_sec;
        time += 10s;
        monitor.beacon(reading_of(t, time));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_JudgeDefaultLimits);

void replay(const char* archive) {
    const auto began = std::chrono::steady_clock::now();
    std::size_t transitions = 0;
    const ReplayTally tally =
        replay_archive(archive, {}, load_limits(TALVORI_DEFAULT_LIMITS), nullptr,
                       [&](const AlarmTransition&) { ++transitions; });
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - began;
    std::printf("replay of %s: %zu beacons, %zu transitions, %.3f s (%.0f beacons/s)\n", archive,
                tally.beacons, transitions, took.count(),
                static_cast<double>(tally.beacons) / took.count());
}

void week_of_passes() {
    SkyStation place{.where = {.latitude_deg = -23.5, .longitude_deg = -46.6, .height_m = 700}};
    const auto sky = std::make_shared<const Sky>(ELEMENTS, 28057, place);
    const RxTime from = RxTime(std::chrono::milliseconds(1'151'366'400'000));  // 2006-06-27
    const std::vector<PassWindow> passes = pass_windows(*sky, from, from + 24h * 7);
    const auto archive = std::filesystem::temp_directory_path() /
                         ("bench_alarms_week_" + std::to_string(::getpid()) + ".sqlite");
    std::filesystem::remove(archive);
    std::size_t beacons = 0;
    {
        ArchiveWriter writer(archive, "bench-station");
        std::uint32_t uptime = 0;
        for (std::size_t i = 0; i < passes.size(); ++i) {
            if (i % 3 == 2) continue;  // silent
            const RxTime end =
                i % 5 == 4 ? passes[i].rise + (passes[i].set - passes[i].rise) / 2 : passes[i].set;
            for (RxTime t = passes[i].rise + 5s; t < end; t += 10s) {
                writer.add(parse_talvori_frame(beacon(uptime += 10, 3900), "KISS", t));
                ++beacons;
            }
        }
        writer.commit();
    }
    std::size_t inside = 0, outside = 0;
    replay_archive(archive, {}, load_limits(TALVORI_DEFAULT_LIMITS), sky,
                   [&](const AlarmTransition& t) {
                       if (t.rule != RULE_STALE || t.to != AlarmState::unacknowledged) return;
                       const bool in_pass = std::any_of(
                           passes.begin(), passes.end(),
                           [&](const PassWindow& p) { return p.rise <= t.time && t.time < p.set; });
                       ++(in_pass ? inside : outside);
                   });
    std::printf(
        "seven days, %zu predicted passes, %zu beacons: %zu stale alarms inside passes, "
        "%zu outside\n",
        passes.size(), beacons, inside, outside);
}

}  // namespace
}  // namespace talvori

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const char* archive = argc > 1 ? argv[1] : nullptr;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    try {
        talvori::week_of_passes();
        if (archive) talvori::replay(archive);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_alarms: %s\n", e.what());
        return 1;
    }
    return 0;
}
