#pragma once
// Reading the network archive: the beacons of a UTC range, each with the stations that heard it,
// for the export, the pass list and the history page's network view.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "archive_reader.hpp"
#include "pg_connection.hpp"

namespace talvori {

struct PgBeacon {
    std::int64_t first_ms = 0;  // the first stored reception, UTC milliseconds
    int bootcount = 0;
    std::int64_t uptime_sec = 0;
    int beacon_id = 0;
    int beacon_type = 0;
    int battery_mv = 0;
    int rssi = 0;  // 0: not available
    int cmd_heard = 0;
    int eps_mask = 0;
    std::int64_t receptions = 0;
    std::vector<std::string> stations;  // in name order
};

// The beacon as the station's archive shows it (time_ms: its first reception; no row id).
BeaconRow beacon_row(const PgBeacon& beacon);

// Beacons first heard in [from_ms, to_ms), oldest first. Each counts the receptions heard within a
// day of the range (a station whose clock is more than a day off is not counted).
std::vector<PgBeacon> pg_beacons(PgConnection& db, std::int64_t from_ms, std::int64_t to_ms);
// Beacons first heard in the range, both ends included; an unbounded end reaches as far as
// PostgreSQL's instants do (the years 1 and 9999).
std::vector<PgBeacon> pg_beacons(PgConnection& db, TimeRange range);
// The first hearing of the oldest and of the newest beacon, absent when there is none.
std::optional<TimeRange> pg_beacon_span(PgConnection& db);

}  // namespace talvori
