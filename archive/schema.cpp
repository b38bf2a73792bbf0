#include "schema.hpp"

#include <array>
#include <string>

namespace talvori {
namespace {

// Version 1. A beacon is one transmission, keyed by (boot count, uptime, beacon id); a reception
// is one hearing of a frame, keyed by (station, reception time, raw bytes) through a 64-bit hash
// of the bytes, so the large blob is not copied into an index. first_ms is the beacon's earliest
// reception, the time axis of every range query. Stations and source labels are stored once.
constexpr std::string_view SCHEMA_V1 = R"sql(
CREATE TABLE station (id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE);
CREATE TABLE source (id INTEGER PRIMARY KEY, label TEXT NOT NULL UNIQUE);
CREATE TABLE beacon (
    id INTEGER PRIMARY KEY,
    bootcount INTEGER NOT NULL,
    uptime_sec INTEGER NOT NULL,
    beacon_id INTEGER NOT NULL,
    beacon_type INTEGER NOT NULL,
    battery_mv INTEGER NOT NULL,
    rssi INTEGER NOT NULL,
    cmd_heard INTEGER NOT NULL,
    eps_mask INTEGER NOT NULL,
    first_ms INTEGER NOT NULL,
    UNIQUE (bootcount, uptime_sec, beacon_id)
);
CREATE INDEX beacon_by_time ON beacon (first_ms, battery_mv, rssi, uptime_sec);
CREATE TABLE sample (
    beacon INTEGER NOT NULL REFERENCES beacon (id),
    sample_num INTEGER NOT NULL,
    time_sec INTEGER NOT NULL,
    gss_a INTEGER NOT NULL, gss_b INTEGER NOT NULL, gss_c INTEGER NOT NULL, gss_d INTEGER NOT NULL,
    ess_x INTEGER NOT NULL, ess_y INTEGER NOT NULL,
    illum_0 INTEGER NOT NULL, illum_1 INTEGER NOT NULL, illum_2 INTEGER NOT NULL,
    PRIMARY KEY (beacon, sample_num)
) WITHOUT ROWID;
CREATE TABLE reception (
    id INTEGER PRIMARY KEY,
    station INTEGER NOT NULL REFERENCES station (id),
    received_ms INTEGER NOT NULL,
    time_origin INTEGER NOT NULL,
    source INTEGER NOT NULL REFERENCES source (id),
    raw_hash INTEGER NOT NULL,
    beacon INTEGER REFERENCES beacon (id),
    raw BLOB NOT NULL,
    UNIQUE (station, received_ms, raw_hash)
);
CREATE INDEX reception_by_beacon ON reception (beacon) WHERE beacon IS NOT NULL;
CREATE TABLE outbox (
    destination TEXT NOT NULL,
    reception INTEGER NOT NULL REFERENCES reception (id),
    state INTEGER NOT NULL DEFAULT 0,
    attempts INTEGER NOT NULL DEFAULT 0,
    next_attempt_ms INTEGER NOT NULL,
    last_error TEXT NOT NULL DEFAULT '',
    PRIMARY KEY (destination, reception)
) WITHOUT ROWID;
CREATE INDEX outbox_due ON outbox (destination, state, next_attempt_ms);
)sql";

// Version 2. A beacon's nine samples are read from the raw bytes of its first reception, which
// are kept as received anyway: the sample table held them a second time. A source label that
// ends in a number (a recording's "KSS:pass.kss:#17", one label a frame) is stored as the label
// without the number, once, and the number in the reception: the label is
// source.label || coalesce(reception.source_number, '').
constexpr std::string_view SCHEMA_V2 = R"sql(
DROP TABLE sample;
ALTER TABLE reception ADD COLUMN source_number INTEGER;
)sql";

// Version 3. The signal's quality of a reception that the built-in modem demodulated from audio:
// its Eb/N0 estimate, the audio level, the DC offset, the bits the fix flipped and the decoder
// that found it. NULL for a frame from a link or a recording.
constexpr std::string_view SCHEMA_V3 = R"sql(
ALTER TABLE reception ADD COLUMN ebn0_db REAL;
ALTER TABLE reception ADD COLUMN level_dbfs REAL;
ALTER TABLE reception ADD COLUMN dc_offset REAL;
ALTER TABLE reception ADD COLUMN fixed_bits INTEGER;
ALTER TABLE reception ADD COLUMN decoder TEXT;
)sql";

// Version 4. Every element set the station used, so that a past reception is judged against the
// elements in force then: one row an object (NORAD catalogue number) and epoch (UTC nanoseconds),
// with the text it was read from and where that text came from.
constexpr std::string_view SCHEMA_V4 = R"sql(
CREATE TABLE element_set (
    id INTEGER PRIMARY KEY,
    object INTEGER NOT NULL,
    epoch_ns INTEGER NOT NULL,
    origin TEXT NOT NULL,
    text TEXT NOT NULL,
    UNIQUE (object, epoch_ns)
);
)sql";

// Version 5. Every alarm transition: the rule, the states it went from and to, the condition's
// severity and the highest while the alarm lasted, when it was raised, the value that caused the
// transition and the worst while it lasted, who acknowledged or shelved it and why. The alarm
// webhook's queue holds one row per transition to send; a row leaves the pending state only when
// the receiver answered 2xx.
constexpr std::string_view SCHEMA_V5 = R"sql(
CREATE TABLE alarm_transition (
    id INTEGER PRIMARY KEY,
    time_ms INTEGER NOT NULL,
    rule TEXT NOT NULL,
    from_state INTEGER NOT NULL,
    to_state INTEGER NOT NULL,
    severity INTEGER NOT NULL,
    highest INTEGER NOT NULL,
    raised_ms INTEGER NOT NULL,
    value REAL NOT NULL,
    worst REAL NOT NULL,
    operator TEXT NOT NULL DEFAULT '',
    comment TEXT NOT NULL DEFAULT '',
    detail TEXT NOT NULL DEFAULT '',
    notice INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX alarm_transition_by_time ON alarm_transition (time_ms);
CREATE TABLE alarm_webhook (
    transition INTEGER PRIMARY KEY REFERENCES alarm_transition (id),
    state INTEGER NOT NULL DEFAULT 0,
    attempts INTEGER NOT NULL DEFAULT 0,
    next_attempt_ms INTEGER NOT NULL,
    last_error TEXT NOT NULL DEFAULT ''
);
CREATE INDEX alarm_webhook_due ON alarm_webhook (state, next_attempt_ms);
)sql";

// Version 6. The receptions that carry the modem's Eb/N0 (audio), by beacon: a replay of the
// alarms asks each beacon whether the modem measured it, and most archives hold few such
// receptions, or none.
constexpr std::string_view SCHEMA_V6 = R"sql(
CREATE INDEX reception_measured_by_beacon ON reception (beacon) WHERE ebn0_db IS NOT NULL;
)sql";

// Migration i brings a file from user_version i to i + 1.
constexpr std::array<std::string_view, ARCHIVE_SCHEMA_VERSION> MIGRATIONS = {
    SCHEMA_V1, SCHEMA_V2, SCHEMA_V3, SCHEMA_V4, SCHEMA_V5, SCHEMA_V6};

}  // namespace

std::string_view archive_migration(int from_version) {
    return MIGRATIONS.at(static_cast<std::size_t>(from_version));
}

std::unique_ptr<Database> open_archive(const std::filesystem::path& path) {
    auto owned = std::make_unique<Database>(path);
    Database& db = *owned;
    // Takes effect only in a new file, before its first write: 8 KiB pages hold the ~250-byte
    // receptions with less waste and make a bulk import about a third cheaper than 4 KiB.
    db.exec("PRAGMA page_size = 8192");
    // A damaged file fails here, on its first read, with SQLite's own reason.
    db.exec("PRAGMA journal_mode = WAL");
    db.exec("PRAGMA synchronous = NORMAL");
    db.exec("PRAGMA foreign_keys = ON");
    if (query_int(db, "PRAGMA user_version") >= ARCHIVE_SCHEMA_VERSION) {
        if (query_int(db, "PRAGMA user_version") > ARCHIVE_SCHEMA_VERSION)
            throw ArchiveError(db.path().string() + " was written by a newer version");
        return owned;
    }
    Transaction tx(db);
    // Read again inside the write lock: another connection may have migrated meanwhile.
    for (auto v = query_int(db, "PRAGMA user_version"); v < ARCHIVE_SCHEMA_VERSION; ++v) {
        db.exec(archive_migration(static_cast<int>(v)));
        db.exec("PRAGMA user_version = " + std::to_string(v + 1));
    }
    tx.commit();
    return owned;
}

}  // namespace talvori
