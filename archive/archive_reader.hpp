#pragma once
// Reads the archive: beacons in a UTC range as compact rows, their samples, the pass list and a
// decimated series for plotting a long range. Opens its own read-only connection, so it may run
// on a thread of its own while a writer stores frames.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "frame_decoder.hpp"
#include "passes.hpp"
#include "sqlite.hpp"

namespace talvori {

// Reception times from from_ms to to_ms, both included (UTC milliseconds since the epoch).
struct TimeRange {
    std::int64_t from_ms = std::numeric_limits<std::int64_t>::min();
    std::int64_t to_ms = std::numeric_limits<std::int64_t>::max();
};

// One transmission; time_ms is its earliest reception.
struct BeaconRow {
    std::int64_t row_id = 0;
    std::int64_t time_ms = 0;
    std::uint8_t beacon_id = 0;
    std::uint8_t beacon_type = 0;
    std::uint16_t bootcount = 0;
    std::uint32_t uptime_sec = 0;
    std::uint16_t battery_mv = 0;
    std::uint8_t rssi = 0;  // 0: not available
    std::uint16_t cmd_heard = 0;
    std::uint8_t eps_mask = 0;
    std::uint32_t receptions = 0;
    // The modem's Eb/N0 of the reception that stored it (for_each_beacon_values only); absent
    // for a frame that came over a link.
    std::optional<double> ebn0_db{};

    bool operator==(const BeaconRow&) const = default;
};

struct ReceptionRow {
    std::int64_t id = 0;
    std::int64_t received_ms = 0;
    TimeOrigin time_origin = TimeOrigin::live;
    std::string station;
    std::string source;
    Bytes raw;
    std::optional<std::int64_t> beacon_row_id;  // absent for foreign and rejected frames
};

// The minimum and maximum of one metric over a bucket; count 0 when the bucket has no value.
struct MinMax {
    std::int64_t count = 0;
    std::int64_t min = 0, max = 0;
    void add(std::int64_t v);
};

// One pixel column of a plot: the beacons whose time falls into [start_ms, end_ms).
struct Bucket {
    std::int64_t start_ms = 0, end_ms = 0;
    std::int64_t first_ms = 0, last_ms = 0;  // times of its first and last beacon
    std::int64_t beacons = 0;
    MinMax battery_mv, rssi, uptime_sec;  // rssi leaves out 0 (not available)
};

// Cuts a range into `columns` equal buckets and adds each beacon to the one its time falls into.
class BucketBuilder {
  public:
    BucketBuilder(TimeRange range, std::size_t columns);
    // rssi 0 (not available) is left out of its metric; a time outside the range is ignored.
    void add(std::int64_t time_ms, std::int64_t battery_mv, std::int64_t rssi,
             std::int64_t uptime_sec);
    std::vector<Bucket> take() { return std::move(buckets_); }

  private:
    TimeRange range_;
    std::vector<Bucket> buckets_;
};

class ArchiveReader {
  public:
    explicit ArchiveReader(const std::filesystem::path& path);
    ~ArchiveReader();
    ArchiveReader(const ArchiveReader&) = delete;
    ArchiveReader& operator=(const ArchiveReader&) = delete;

    // Times of the first and last beacon, absent when there is none.
    std::optional<TimeRange> beacon_span();
    std::int64_t beacon_count();
    std::int64_t reception_count();

    // Beacons in the range, oldest first.
    std::vector<BeaconRow> beacons(TimeRange range);
    void for_each_beacon(TimeRange range, const std::function<void(const BeaconRow&)>& take);
    // As for_each_beacon, in the same order, without counting receptions (receptions is 0), with
    // the Eb/N0 of the reception that stored each beacon.
    void for_each_beacon_values(TimeRange range, const std::function<void(const BeaconRow&)>& take);
    // Each beacon in the range, in the order of for_each_beacon, with the bytes and the Eb/N0 of
    // the reception that stored it.
    void for_each_beacon_frame(TimeRange range,
                               const std::function<void(std::int64_t time_ms, ByteView raw,
                                                        std::optional<double> ebn0_db)>& take);
    // The beacon's nine samples, decoded from the raw bytes of its first reception; empty for
    // an unknown beacon.
    std::vector<SensorSample> samples(std::int64_t beacon_row_id);
    // Receptions in the range, by time; with beacon_row_id set, only that beacon's.
    std::vector<ReceptionRow> receptions(TimeRange range,
                                         std::optional<std::int64_t> beacon_row_id = {});

    // Passes whose beacons lie in the range, oldest first.
    std::vector<Pass> passes(TimeRange range);
    // The names of the stations that heard the beacons of the range, in name order.
    std::vector<std::string> stations(TimeRange range);
    // The newest pass, found from the end of the archive without reading all of it.
    std::optional<Pass> last_pass();

    // The range cut into `columns` equal buckets, each with min and max per metric: a plot of a
    // million beacons draws at most two points per pixel column.
    std::vector<Bucket> decimate(TimeRange range, std::size_t columns);

  private:
    struct Queries;
    std::unique_ptr<Database> db_;
    std::unique_ptr<Queries> q_;
};

}  // namespace talvori
