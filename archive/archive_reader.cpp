/*
 * Answers the archive's read queries on a read-only connection, with the statements prepared once
 * in Queries and stepped through each_row, which resets them after use, also when a callback
 * throws. Beacon rows share one query shape, BEACON_COLUMNS, whose last column counts receptions;
 * readers that need a stored frame join the beacon's lowest-id reception. The constructor brings
 * an archive of an earlier schema up to date through open_archive before preparing anything.
 * Passes and plot buckets are built in memory by PassBuilder and BucketBuilder from rows streamed
 * here.
 */
#include "archive_reader.hpp"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "schema.hpp"

namespace talvori {
namespace {

// The eleventh column counts the beacon's receptions with a correlated subquery per row;
// read_beacon expects exactly this column order.
constexpr std::string_view BEACON_COLUMNS = R"sql(
    SELECT b.id, b.first_ms, b.beacon_id, b.beacon_type, b.bootcount, b.uptime_sec,
           b.battery_mv, b.rssi, b.cmd_heard, b.eps_mask,
           (SELECT count(*) FROM reception r WHERE r.beacon = b.id)
    FROM beacon b
)sql";

// The reception that stored a beacon b: min(id) reads one entry of the beacon's index, where
// ORDER BY id LIMIT 1 would sort for each beacon.
const std::string FIRST_RECEPTION = "(SELECT min(id) FROM reception WHERE beacon = b.id)";

// Appends the caller's WHERE and ORDER clause; the column text ends in a newline, so the clause
// needs no leading space.
std::string beacon_query(std::string_view where_and_order) {
    return std::string(BEACON_COLUMNS) + std::string(where_and_order);
}

// Reads an integer column and narrows it with static_cast, also to an enum such as TimeOrigin; a
// value outside T wraps to its width, so 300 read as std::uint8_t gives 44.
template <typename T>
T column(const Statement& s, int index) {
    return static_cast<T>(s.column_int(index));
}

// Expects the column order of BEACON_COLUMNS; beacon_values selects a literal 0 in the last place,
// so this reader serves it too. ebn0_db stays absent here.
BeaconRow read_beacon(const Statement& s) {
    return {.row_id = s.column_int(0),
            .time_ms = s.column_int(1),
            .beacon_id = column<std::uint8_t>(s, 2),
            .beacon_type = column<std::uint8_t>(s, 3),
            .bootcount = column<std::uint16_t>(s, 4),
            .uptime_sec = column<std::uint32_t>(s, 5),
            .battery_mv = column<std::uint16_t>(s, 6),
            .rssi = column<std::uint8_t>(s, 7),
            .cmd_heard = column<std::uint16_t>(s, 8),
            .eps_mask = column<std::uint8_t>(s, 9),
            .receptions = column<std::uint32_t>(s, 10)};
}

// A NULL becomes nullopt instead of 0.0, keeping an unmeasured reception apart from one measured
// at 0 dB.
std::optional<double> optional_real(const Statement& s, int index) {
    if (s.column_is_null(index)) return std::nullopt;
    return s.column_double(index);
}

// Steps through every row of s, then resets it.
template <typename F>
void each_row(Statement& s, F&& take) {
    // The reset runs on both exits, so the shared statement can be bound again by the next call;
    // an exception from step or take is rethrown after it.
    try {
        while (s.step()) take(s);
    } catch (...) {
        s.reset();
        throw;
    }
    s.reset();
}

}  // namespace

void MinMax::add(std::int64_t v) {
    // count is tested before it is incremented: the first value sets both ends, later ones widen
    // them, so 5, 3, 9 give min 3, max 9, count 3.
    if (count++ == 0) {
        min = max = v;
    } else {
        min = std::min(min, v);
        max = std::max(max, v);
    }
}

// Prepared on the read-only connection once the version check has passed; each method binds its
// own parameters before stepping.
struct ArchiveReader::Queries {
    explicit Queries(Database& db)
        // Two subqueries, so that each reads one end of the time index (min and max in one
        // SELECT scan the whole table).
        : span(db, "SELECT (SELECT min(first_ms) FROM beacon), (SELECT max(first_ms) FROM beacon)"),
          // In the time index's own order, so that the rows need no sorting; beacons of the
          // same millisecond come in a fixed order.
          beacons(db, beacon_query("WHERE b.first_ms BETWEEN ?1 AND ?2 ORDER BY b.first_ms, "
                                   "b.battery_mv, b.rssi, b.uptime_sec, b.id")),
          newest_first(db, beacon_query("ORDER BY b.first_ms DESC, b.id DESC")),
          beacon_values(db,
                        "SELECT b.id, b.first_ms, b.beacon_id, b.beacon_type, b.bootcount, "
                        "b.uptime_sec, b.battery_mv, b.rssi, b.cmd_heard, b.eps_mask, 0 "
                        "FROM beacon b WHERE b.first_ms BETWEEN ?1 AND ?2 ORDER BY b.first_ms, "
                        "b.battery_mv, b.rssi, b.uptime_sec, b.id"),
          // The beacons whose stored reception the modem measured, from the receptions that
          // carry an Eb/N0 (few, or none, in most archives) through their own index.
          measured(db,
                   "SELECT DISTINCT m.beacon, f.ebn0_db FROM reception m CROSS JOIN beacon b "
                   "CROSS JOIN reception f WHERE m.ebn0_db IS NOT NULL AND b.id = m.beacon AND "
                   "b.first_ms BETWEEN ?1 AND ?2 AND f.id = " +
                       FIRST_RECEPTION + " AND f.ebn0_db IS NOT NULL"),
          // The reception that stored the beacon: its values came from these bytes.
          first_raw(db, "SELECT raw FROM reception WHERE beacon = ?1 ORDER BY id LIMIT 1"),
          beacon_frames(
              db,
              "SELECT b.first_ms, r.raw, r.ebn0_db FROM beacon b JOIN reception r ON "
              "r.id = " +
                  FIRST_RECEPTION +
                  " WHERE b.first_ms BETWEEN ?1 AND ?2 ORDER BY b.first_ms, b.battery_mv, "
                  "b.rssi, b.uptime_sec, b.id"),
          receptions(db, "SELECT r.id, r.received_ms, r.time_origin, " +
                             std::string(RECEPTION_NAMES) + ", r.raw, r.beacon FROM reception r" +
                             std::string(RECEPTION_NAME_JOINS) +
                             "WHERE r.received_ms BETWEEN ?1 AND ?2 AND (?3 IS NULL OR r.beacon = "
                             "?3) ORDER BY r.received_ms, r.id"),
          series(db,
                 "SELECT first_ms, battery_mv, rssi, uptime_sec FROM beacon "
                 "WHERE first_ms BETWEEN ?1 AND ?2 ORDER BY first_ms") {}
    // beacons, beacon_values and beacon_frames share one ORDER BY, which is what lets
    // for_each_beacon_values and for_each_beacon_frame keep for_each_beacon's order; changing one
    // means changing all three.
    Statement span, beacons, newest_first, beacon_values, measured, first_raw, beacon_frames,
        receptions, series;
};

ArchiveReader::ArchiveReader(const std::filesystem::path& path)
    : db_(std::make_unique<Database>(path, Database::Mode::read_only)) {
    // A read-only connection cannot migrate, so an archive of an earlier version is closed,
    // updated through open_archive, and reopened read-only. A version of 0 or above the current
    // one skips this and fails the check below.
    if (const auto v = query_int(*db_, "PRAGMA user_version");
        v > 0 && v < ARCHIVE_SCHEMA_VERSION) {
        // An archive of an earlier version: brought up to date as a writer would do it.
        db_.reset();
        // The connection open_archive returns is released at once, before the read-only reopen.
        open_archive(path);
        db_ = std::make_unique<Database>(path, Database::Mode::read_only);
    }
    // Version 0, as in an empty SQLite file, or a newer version both throw here, and Queries is
    // never built for them.
    if (query_int(*db_, "PRAGMA user_version") != ARCHIVE_SCHEMA_VERSION)
        throw ArchiveError(path.string() + " is not a telemetry archive of this version");
    // Built only after the check, so no statement is prepared against a schema of another version.
    q_ = std::make_unique<Queries>(*db_);
}

// Defined here, where Queries is a complete type, so the unique_ptr can delete it.
ArchiveReader::~ArchiveReader() = default;

std::optional<TimeRange> ArchiveReader::beacon_span() {
    std::optional<TimeRange> span;
    each_row(q_->span, [&](const Statement& s) {
        // Two aggregates over the same table are NULL together only when it holds no beacon, so
        // testing column 0 suffices.
        if (!s.column_is_null(0)) span = TimeRange{s.column_int(0), s.column_int(1)};
    });
    return span;
}

std::int64_t ArchiveReader::beacon_count() {
    return query_int(*db_, "SELECT count(*) FROM beacon");
}

std::int64_t ArchiveReader::reception_count() {
    return query_int(*db_, "SELECT count(*) FROM reception");
}

// Collects the rows that for_each_beacon streams, in the same order.
std::vector<BeaconRow> ArchiveReader::beacons(TimeRange range) {
    std::vector<BeaconRow> rows;
    for_each_beacon(range, [&](const BeaconRow& b) { rows.push_back(b); });
    return rows;
}

// take runs between steps of q_->beacons, so it must not itself use this reader's beacons query,
// whose rebinding would disturb the rows still to come.
void ArchiveReader::for_each_beacon(TimeRange range,
                                    const std::function<void(const BeaconRow&)>& take) {
    q_->beacons.bind(1, range.from_ms).bind(2, range.to_ms);
    each_row(q_->beacons, [&](const Statement& s) { take(read_beacon(s)); });
}

void ArchiveReader::for_each_beacon_values(TimeRange range,
                                           const std::function<void(const BeaconRow&)>& take) {
    // Two passes: the few measured beacons are first loaded into a map by row id, then the plain
    // rows stream and take their Eb/N0 from it. The value is always the first reception's, so a
    // beacon measured only on a later reception gets none.
    std::unordered_map<std::int64_t, double> measured;
    q_->measured.bind(1, range.from_ms).bind(2, range.to_ms);
    each_row(q_->measured,
             [&](const Statement& s) { measured.emplace(s.column_int(0), s.column_double(1)); });
    q_->beacon_values.bind(1, range.from_ms).bind(2, range.to_ms);
    each_row(q_->beacon_values, [&](const Statement& s) {
        BeaconRow row = read_beacon(s);
        // The empty test spares a hash lookup per row in archives that hold no measured reception.
        if (!measured.empty())
            if (const auto m = measured.find(row.row_id); m != measured.end())
                row.ebn0_db = m->second;
        take(row);
    });
}

// raw owns the blob's bytes only for the duration of the lambda, so the ByteView handed to take is
// valid only during the callback.
void ArchiveReader::for_each_beacon_frame(
    TimeRange range,
    const std::function<void(std::int64_t time_ms, ByteView raw, std::optional<double> ebn0_db)>&
        take) {
    q_->beacon_frames.bind(1, range.from_ms).bind(2, range.to_ms);
    each_row(q_->beacon_frames, [&](const Statement& s) {
        const Bytes raw = s.column_blob(1);
        take(s.column_int(0), raw, optional_real(s, 2));
    });
}

// first_raw yields at most one row; an unknown id, or bytes that decode without telemetry, leave
// the result empty. The samples are decoded from the stored frame on each call.
std::vector<SensorSample> ArchiveReader::samples(std::int64_t beacon_row_id) {
    std::vector<SensorSample> out;
    q_->first_raw.bind(1, beacon_row_id);
    each_row(q_->first_raw, [&](const Statement& s) {
        if (auto t = parse_talvori_frame(s.column_blob(0)).telemetry) out = std::move(t->samples);
    });
    return out;
}

std::vector<ReceptionRow> ArchiveReader::receptions(TimeRange range,
                                                    std::optional<std::int64_t> beacon_row_id) {
    std::vector<ReceptionRow> out;
    Statement& q = q_->receptions;
    q.bind(1, range.from_ms).bind(2, range.to_ms);
    // A NULL ?3 makes "?3 IS NULL" true, so every reception in the range passes, those without a
    // beacon included.
    if (beacon_row_id)
        q.bind(3, *beacon_row_id);
    else
        q.bind_null(3);
    each_row(q, [&](const Statement& s) {
        // Columns 3 and 4 are the names that RECEPTION_NAMES selects; beacon_row_id starts absent
        // and is set only when the beacon column is not NULL.
        ReceptionRow r{.id = s.column_int(0),
                       .received_ms = s.column_int(1),
                       .time_origin = column<TimeOrigin>(s, 2),
                       .station = s.column_text(3),
                       .source = s.column_text(4),
                       .raw = s.column_blob(5),
                       .beacon_row_id = std::nullopt};
        if (!s.column_is_null(6)) r.beacon_row_id = s.column_int(6);
        out.push_back(std::move(r));
    });
    return out;
}

// Only beacons inside the range are read, so a pass that starts before from_ms begins at the
// range's first beacon.
std::vector<Pass> ArchiveReader::passes(TimeRange range) {
    PassBuilder builder;
    for_each_beacon(
        range, [&](const BeaconRow& b) { builder.add(b.time_ms, b.battery_mv, b.receptions); });
    return builder.passes();
}

// Walks newest first and stops at the first gap wider than PASS_GAP_MS between consecutive
// beacons, so only the last pass is read: with beacons at t, then t minus a gap within
// PASS_GAP_MS, then one more than PASS_GAP_MS earlier, the first two are kept.
std::optional<Pass> ArchiveReader::last_pass() {
    std::vector<BeaconRow> newest;
    Statement& q = q_->newest_first;
    try {
        while (q.step()) {
            const BeaconRow b = read_beacon(q);
            // The break leaves the statement part-way through its rows, and the reset below ends
            // it; each_row cannot be used here because it has no early exit.
            if (!newest.empty() && newest.back().time_ms - b.time_ms > PASS_GAP_MS) break;
            newest.push_back(b);
        }
    } catch (...) {
        q.reset();
        throw;
    }
    q.reset();
    if (newest.empty()) return std::nullopt;
    PassBuilder builder;
    // Reversed to oldest first, the order that passes feeds the builder; back() then picks the
    // newest pass.
    for (auto b = newest.rbegin(); b != newest.rend(); ++b)
        builder.add(b->time_ms, b->battery_mv, b->receptions);
    return builder.passes().back();
}

// Only four values per beacon are read, without counting receptions; BucketBuilder drops times
// outside the range and rssi values of 0.
std::vector<Bucket> ArchiveReader::decimate(TimeRange range, std::size_t columns) {
    BucketBuilder buckets(range, columns);
    q_->series.bind(1, range.from_ms).bind(2, range.to_ms);
    each_row(q_->series, [&](const Statement& s) {
        buckets.add(s.column_int(0), s.column_int(1), s.column_int(2), s.column_int(3));
    });
    return buckets.take();
}

std::vector<std::string> ArchiveReader::stations(TimeRange range) {
    // Prepared on each call rather than kept in Queries. It joins every reception of each beacon,
    // not only the first, so a station is listed if it heard any copy; DISTINCT gives each name
    // once.
    Statement q(*db_,
                "SELECT DISTINCT st.name FROM beacon b JOIN reception r ON r.beacon = b.id "
                "JOIN station st ON st.id = r.station WHERE b.first_ms BETWEEN ?1 AND ?2 "
                "ORDER BY st.name");
    q.bind(1, range.from_ms).bind(2, range.to_ms);
    std::vector<std::string> names;
    each_row(q, [&](const Statement& s) { names.push_back(s.column_text(0)); });
    return names;
}

}  // namespace talvori
