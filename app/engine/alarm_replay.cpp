/*
 * Replays an archive's beacons through a fresh AlarmMonitor whose clock always reads the end of
 * the judged range, so judging follows stored time rather than the wall clock. The requested range
 * is first clipped to the span of beacons the archive holds. When a sky is given, passes are
 * predicted over that clipped span. Each beacon becomes a reading, taken from its raw stored bytes
 * when a sensor channel has a limit and from the archive's value columns otherwise, and each
 * transition reaches the caller's listener as the monitor raises it.
 */
#include "alarm_replay.hpp"

#include <algorithm>

#include "alarm_values.hpp"
#include "frame_decoder.hpp"
#include "station_alarms.hpp"

namespace talvori {
namespace {

// The archive stores times as epoch milliseconds; this turns them into reception times.
RxTime at_ms(std::int64_t ms) {
    return RxTime(std::chrono::milliseconds(ms));
}

// The beacon from its signature on, in the stored bytes of its reception.
std::optional<BeaconTelemetry> telemetry_of(ByteView raw) {
    // Stored bytes may hold other bytes before the beacon, so parsing starts at the first match of
    // the signature; bytes without it yield no beacon.
    const auto sig =
        std::search(raw.begin(), raw.end(), TALVORI_SIGNATURE.begin(), TALVORI_SIGNATURE.end());
    if (sig == raw.end()) return std::nullopt;
    return parse_talvori_telemetry_dict(raw.subspan(static_cast<std::size_t>(sig - raw.begin())));
}

}  // namespace

ReplayTally replay_archive(const std::filesystem::path& archive, TimeRange range, Limits limits,
                           const std::shared_ptr<const Sky>& sky,
                           const AlarmMonitor::Listener& each) {
    ArchiveReader reader(archive);
    ReplayTally tally;
    const std::optional<TimeRange> span = reader.beacon_span();
    // An archive with no beacons gives an empty tally: zero beacons and no red.
    if (!span) return tally;
    // The replay's own time: the range, within the beacons the archive holds.
    const TimeRange judged{std::max(range.from_ms, span->from_ms),
                           std::min(range.to_ms, span->to_ms)};
    // A range wholly outside the stored beacons ends here: asking for 100..200 against beacons at
    // 500..900 clips to 500..200.
    if (judged.from_ms > judged.to_ms) return tally;
    AlarmMonitor monitor(std::move(limits), {}, [&] { return at_ms(judged.to_ms); });
    monitor.add_listener(each);
    if (sky) monitor.set_passes(pass_windows(*sky, at_ms(judged.from_ms), at_ms(judged.to_ms)));
    monitor.advance(at_ms(judged.from_ms));
    // The samples are read from the stored bytes only when a sensor channel is judged; the
    // other values are the beacon's own columns.
    const LimitSet& set = monitor.active_set();
    // Limits are indexed by ValueId, and from gss_a to the end they are the sensor channels, whose
    // samples exist only in the raw bytes.
    const bool channels =
        std::any_of(set.limits.begin() + static_cast<int>(ValueId::gss_a), set.limits.end(),
                    [](const auto& l) { return l.has_value(); });
    if (channels) {
        reader.for_each_beacon_frame(
            judged, [&](std::int64_t time_ms, ByteView raw, std::optional<double> ebn0_db) {
                // A reception whose bytes hold no signature or do not parse is skipped and not
                // counted.
                if (const auto beacon = telemetry_of(raw)) {
                    monitor.beacon(reading_of(*beacon, at_ms(time_ms), ebn0_db));
                    ++tally.beacons;
                }
            });
    } else {
        // One BeaconTelemetry is reused for every row, and only the stored columns are written, so
        // its other fields stay at their defaults.
        BeaconTelemetry beacon;
        reader.for_each_beacon_values(judged, [&](const BeaconRow& b) {
            beacon.beacon_id = b.beacon_id;
            beacon.beacon_type = b.beacon_type;
            beacon.rssi = b.rssi;
            beacon.cmd_heard = b.cmd_heard;
            beacon.eps_mask = b.eps_mask;
            beacon.bootcount = b.bootcount;
            beacon.battery_mv = b.battery_mv;
            beacon.uptime_sec = b.uptime_sec;
            monitor.beacon(reading_of(beacon, at_ms(b.time_ms), b.ebn0_db));
            ++tally.beacons;
        });
    }
    monitor.advance(at_ms(judged.to_ms));
    tally.red_rose = monitor.red_rose();
    return tally;
}

}  // namespace talvori
