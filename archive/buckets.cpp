#include <algorithm>

#include "archive_reader.hpp"

namespace talvori {
namespace {

// Bucket i covers [from + i * width / n, from + (i + 1) * width / n), in 128-bit arithmetic so
// that the range of every representable time cannot overflow.
__extension__ using Wide = __int128;

Wide width_of(TimeRange range) {
    return static_cast<Wide>(range.to_ms) - range.from_ms + 1;
}

}  // namespace

BucketBuilder::BucketBuilder(TimeRange range, std::size_t columns)
    : range_(range), buckets_(std::max<std::size_t>(columns, 1)) {
    const Wide n = static_cast<Wide>(buckets_.size());
    const Wide width = width_of(range);
    for (std::size_t i = 0; i < buckets_.size(); ++i) {
        buckets_[i].start_ms = static_cast<std::int64_t>(range.from_ms + width * Wide(i) / n);
        buckets_[i].end_ms = static_cast<std::int64_t>(range.from_ms + width * Wide(i + 1) / n);
    }
}

void BucketBuilder::add(std::int64_t time_ms, std::int64_t battery_mv, std::int64_t rssi,
                        std::int64_t uptime_sec) {
    if (time_ms < range_.from_ms || time_ms > range_.to_ms) return;
    const Wide n = static_cast<Wide>(buckets_.size());
    Bucket& b =
        buckets_[static_cast<std::size_t>((Wide(time_ms) - range_.from_ms) * n / width_of(range_))];
    if (b.beacons++ == 0) b.first_ms = time_ms;
    b.last_ms = time_ms;
    b.battery_mv.add(battery_mv);
    if (rssi != 0) b.rssi.add(rssi);
    b.uptime_sec.add(uptime_sec);
}

}  // namespace talvori
