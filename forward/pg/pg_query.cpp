#include "pg_query.hpp"

#include <algorithm>

#include "pg_schema.hpp"

namespace talvori {
namespace {

// Station names may hold anything: each is sent as the hex of its UTF-8 bytes, joined by ",".
// A beacon's receptions are heard within seconds of its first_at (stations' clocks apart), so the
// receptions are read by their time too, a day either side of the range ($3, $4): only the months
// that hold them are read (the receptions are partitioned by month) instead of every month's
// receptions of the beacons. Those bounds are constants to the planner (to_timestamp is
// immutable), so it leaves the other months out of the plan instead of pruning them at each run.
constexpr const char* BEACONS_IN_RANGE = R"sql(
SELECT (extract(epoch FROM b.first_at) * 1000)::bigint, b.bootcount, b.uptime_sec, b.beacon_id,
       b.beacon_type, b.battery_mv, b.rssi, b.cmd_heard, b.eps_mask, count(*),
       string_agg(DISTINCT encode(convert_to(st.name, 'UTF8'), 'hex'), ',')
FROM beacons b
JOIN receptions r ON r.beacon_ref = b.id
JOIN stations st ON st.id = r.station_ref
WHERE b.first_at >= timestamptz 'epoch' + $1::bigint * interval '1 millisecond'
  AND b.first_at < timestamptz 'epoch' + $2::bigint * interval '1 millisecond'
  AND r.received_at >= to_timestamp($3::bigint / 1000.0)
  AND r.received_at < to_timestamp($4::bigint / 1000.0)
GROUP BY b.id
ORDER BY b.first_at, b.id
)sql";

constexpr const char* BEACON_SPAN = R"sql(
SELECT (extract(epoch FROM min(first_at)) * 1000)::bigint,
       (extract(epoch FROM max(first_at)) * 1000)::bigint
FROM beacons
)sql";

// The names of "hex,hex,...".
std::vector<std::string> station_names(std::string_view hex_list) {
    std::vector<std::string> names(1);
    const auto nibble = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
    for (std::size_t i = 0; i < hex_list.size();) {
        if (hex_list[i] == ',') {
            names.emplace_back();
            ++i;
            continue;
        }
        if (i + 1 >= hex_list.size()) break;
        names.back().push_back(
            static_cast<char>(nibble(hex_list[i]) * 16 + nibble(hex_list[i + 1])));
        i += 2;
    }
    return names;
}

}  // namespace

BeaconRow beacon_row(const PgBeacon& b) {
    return {.time_ms = b.first_ms,
            .beacon_id = static_cast<std::uint8_t>(b.beacon_id),
            .beacon_type = static_cast<std::uint8_t>(b.beacon_type),
            .bootcount = static_cast<std::uint16_t>(b.bootcount),
            .uptime_sec = static_cast<std::uint32_t>(b.uptime_sec),
            .battery_mv = static_cast<std::uint16_t>(b.battery_mv),
            .rssi = static_cast<std::uint8_t>(b.rssi),
            .cmd_heard = static_cast<std::uint16_t>(b.cmd_heard),
            .eps_mask = static_cast<std::uint8_t>(b.eps_mask),
            .receptions = static_cast<std::uint32_t>(b.receptions)};
}

std::vector<PgBeacon> pg_beacons(PgConnection& db, std::int64_t from_ms, std::int64_t to_ms) {
    check_pg_schema(db);
    constexpr std::int64_t MARGIN_MS = 24 * 3600 * 1000;
    const PgResult r = db.exec(
        BEACONS_IN_RANGE, {std::to_string(from_ms), std::to_string(to_ms),
                           std::to_string(from_ms - MARGIN_MS), std::to_string(to_ms + MARGIN_MS)});
    std::vector<PgBeacon> beacons;
    beacons.reserve(static_cast<std::size_t>(r.rows()));
    for (int i = 0; i < r.rows(); ++i) {
        const auto n = [&](int column) { return static_cast<int>(r.integer(i, column)); };
        beacons.push_back({.first_ms = r.integer(i, 0),
                           .bootcount = n(1),
                           .uptime_sec = r.integer(i, 2),
                           .beacon_id = n(3),
                           .beacon_type = n(4),
                           .battery_mv = n(5),
                           .rssi = n(6),
                           .cmd_heard = n(7),
                           .eps_mask = n(8),
                           .receptions = r.integer(i, 9),
                           .stations = station_names(r.text(i, 10))});
    }
    return beacons;
}

std::vector<PgBeacon> pg_beacons(PgConnection& db, TimeRange range) {
    constexpr std::int64_t EARLIEST_MS = -62'135'596'800'000;  // 0001-01-01T00:00:00Z
    constexpr std::int64_t LATEST_MS = 253'402'300'799'999;    // 9999-12-31T23:59:59.999Z
    return pg_beacons(db, std::max(range.from_ms, EARLIEST_MS),
                      std::min(range.to_ms, LATEST_MS) + 1);
}

std::optional<TimeRange> pg_beacon_span(PgConnection& db) {
    check_pg_schema(db);
    const PgResult r = db.exec(BEACON_SPAN);
    if (r.is_null(0, 0)) return std::nullopt;
    return TimeRange{r.integer(0, 0), r.integer(0, 1)};
}

}  // namespace talvori
