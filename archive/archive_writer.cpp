/*
 * Records decoded frames in the archive database inside a transaction that is opened only when
 * needed. add opens the batch if none is open and passes the frame to Impl::store. store turns the
 * station name and source label into ids through intern, stores or updates the beacon row through
 * store_beacon when there is telemetry, and inserts one reception row. Station and source ids are
 * cached for each writer, so the caches must be emptied whenever the transaction is abandoned.
 * commit ends the batch, and the next add begins a new one.
 */
#include "archive_writer.hpp"

#include <cctype>
#include <map>

#include "schema.hpp"

namespace talvori {

// Folds each byte into a 64-bit state by XOR and then multiply. The unsigned result is
// reinterpreted as signed so that it fits an SQLite integer column.
std::int64_t raw_key(ByteView raw) {
    std::uint64_t h = 14695981039346656037ull;
    for (const std::uint8_t b : raw) h = (h ^ b) * 1099511628211ull;
    return static_cast<std::int64_t>(h);
}

namespace {

std::int64_t to_ms(RxTime t) {
    return t.time_since_epoch().count();
}

// A source label cut before the decimal number it ends in, when the number prints back the same
// (no leading zero) and fits in 18 digits; else the whole label and no number.
struct SplitLabel {
    std::string_view stem;
    std::optional<std::int64_t> number;
};

// Counts digits back from the end and stops at 19, so an over-long run is seen and rejected.
// Examples: "KISS2" gives stem "KISS" and number 2; "rec012" has a leading zero and stays whole;
// "AGWPE" has no number. A label made only of digits gives an empty stem.
SplitLabel split_label(std::string_view label) {
    std::size_t digits = 0;
    while (digits < label.size() && digits <= 18 &&
           std::isdigit(static_cast<unsigned char>(label[label.size() - 1 - digits])))
        ++digits;
    const std::string_view tail = label.substr(label.size() - digits);
    if (digits == 0 || digits > 18 || (digits > 1 && tail.front() == '0')) return {label, {}};
    std::int64_t n = 0;
    for (const char c : tail) n = n * 10 + (c - '0');
    return {label.substr(0, label.size() - digits), n};
}

}  // namespace

struct ArchiveWriter::Impl {
    Impl(const std::filesystem::path& path, std::string station_name)
        : owned_db(open_archive(path)),
          db(*owned_db),
          station(std::move(station_name)),
          add_name(db, "INSERT OR IGNORE INTO station (name) VALUES (?1)"),
          find_name(db, "SELECT id FROM station WHERE name = ?1"),
          add_label(db, "INSERT OR IGNORE INTO source (label) VALUES (?1)"),
          find_label(db, "SELECT id FROM source WHERE label = ?1"),
          add_beacon(db,
                     "INSERT OR IGNORE INTO beacon (bootcount, uptime_sec, beacon_id, "
                     "beacon_type, battery_mv, rssi, cmd_heard, eps_mask, first_ms) "
                     "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)"),
          find_beacon(db,
                      "SELECT id, first_ms FROM beacon "
                      "WHERE bootcount = ?1 AND uptime_sec = ?2 AND beacon_id = ?3"),
          earlier_beacon(db, "UPDATE beacon SET first_ms = ?2 WHERE id = ?1"),
          add_reception(db,
                        "INSERT OR IGNORE INTO reception (station, received_ms, time_origin, "
                        "source, source_number, raw_hash, beacon, raw, ebn0_db, level_dbfs, "
                        "dc_offset, fixed_bits, decoder) "
                        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)") {}

    std::optional<std::int64_t> store(const DecodedFrame& frame);

    // Id of a station name or source label, stored on first use.
    std::int64_t intern(std::map<std::string, std::int64_t, std::less<>>& cache, Statement& add,
                        Statement& find, std::string_view text) {
        // A cache hit skips both statements. On a miss, the INSERT OR IGNORE adds the text if it
        // is absent, and the SELECT reads back its id whether the row is new or old.
        if (const auto it = cache.find(text); it != cache.end()) return it->second;
        add.bind(1, text).run();
        find.bind(1, text);
        find.step();
        const std::int64_t id = find.column_int(0);
        find.reset();
        cache.emplace(text, id);
        return id;
    }

    std::int64_t store_beacon(const BeaconTelemetry& t, std::int64_t ms) {
        add_beacon.bind(1, t.bootcount).bind(2, t.uptime_sec).bind(3, t.beacon_id);
        add_beacon.bind(4, t.beacon_type).bind(5, t.battery_mv).bind(6, t.rssi);
        add_beacon.bind(7, t.cmd_heard).bind(8, t.eps_mask).bind(9, ms).run();
        // A change count above zero means this INSERT created the row, so its rowid is the beacon
        // id. Zero means a row with the same bootcount, uptime and beacon id already existed.
        if (db.changes() > 0) return db.last_insert_rowid();
        // Heard before: the beacon's time is its earliest reception.
        find_beacon.bind(1, t.bootcount).bind(2, t.uptime_sec).bind(3, t.beacon_id);
        find_beacon.step();
        const std::int64_t id = find_beacon.column_int(0);
        // Example: a beacon first stored at 5000 is heard again at 4000 from a late recording.
        // Since 4000 < 5000, first_ms becomes 4000, and the other columns keep the values first
        // stored.
        const bool earlier = ms < find_beacon.column_int(1);
        find_beacon.reset();
        if (earlier) earlier_beacon.bind(1, id).bind(2, ms).run();
        return id;
    }

    // Ends the batch without committing it; the ids it stored go with it.
    void drop_batch() {
        // Ends the Transaction without a commit. Cached ids may name rows that existed only in
        // this transaction, so both maps are emptied and the next intern reads the ids again.
        batch.reset();
        stations.clear();
        sources.clear();
    }

    // Declared before the transaction and the statements, so it is destroyed after them. The
    // connection therefore outlives everything prepared on it.
    std::unique_ptr<Database> owned_db;
    Database& db;
    std::string station;
    std::optional<Transaction> batch;
    std::map<std::string, std::int64_t, std::less<>> stations, sources;
    Statement add_name, find_name, add_label, find_label, add_beacon, find_beacon, earlier_beacon,
        add_reception;
};

ArchiveWriter::ArchiveWriter(const std::filesystem::path& path, std::string station)
    : impl_(std::make_unique<Impl>(path, std::move(station))) {}

ArchiveWriter::~ArchiveWriter() = default;

std::optional<std::int64_t> ArchiveWriter::add(const DecodedFrame& frame) {
    Impl& m = *impl_;
    if (!m.batch) m.batch.emplace(m.db);
    try {
        return m.store(frame);
    } catch (const ArchiveError&) {
        // A failing statement (a full disk) may leave the transaction half done: drop it whole.
        m.drop_batch();
        throw;
    }
}

std::optional<std::int64_t> ArchiveWriter::Impl::store(const DecodedFrame& frame) {
    const std::int64_t ms = to_ms(frame.rx_time);
    const std::int64_t station_id = intern(stations, add_name, find_name, station);
    const SplitLabel label = split_label(frame.source_label);
    Statement& r = add_reception;
    r.bind(1, station_id).bind(2, ms).bind(3, static_cast<std::int64_t>(frame.time_origin));
    r.bind(4, intern(sources, add_label, find_label, label.stem));
    // Each optional column is bound, or set to NULL, on every call, so the reused statement never
    // keeps a value from an earlier frame.
    if (label.number)
        r.bind(5, *label.number);
    else
        r.bind_null(5);
    r.bind(6, raw_key(frame.raw_input_bytes));
    if (frame.telemetry)
        r.bind(7, store_beacon(*frame.telemetry, ms));
    else
        r.bind_null(7);
    if (const auto& q = frame.quality) {
        r.bind_real(9, q->ebn0_db).bind_real(10, q->level_dbfs).bind_real(11, q->dc_offset);
        r.bind(12, q->fixed_bits).bind(13, q->decoder);
    } else {
        for (int column = 9; column <= 13; ++column) r.bind_null(column);
    }
    r.bind(8, frame.raw_input_bytes).run();
    // Zero changes means INSERT OR IGNORE found the reception already stored. A beacon handled
    // above may still have had its first_ms moved earlier.
    if (db.changes() == 0) return std::nullopt;
    return db.last_insert_rowid();
}

void ArchiveWriter::commit() {
    Impl& m = *impl_;
    if (!m.batch) return;
    try {
        m.batch->commit();
        // The batch is cleared only after a successful commit. A failed commit drops the batch and
        // its cached ids, as add does.
        m.batch.reset();
    } catch (const ArchiveError&) {
        m.drop_batch();
        throw;
    }
}

bool ArchiveWriter::in_batch() const {
    return impl_->batch.has_value();
}

}  // namespace talvori
