/*
 * Creates, migrates and checks the version of the network archive's PostgreSQL schema.
 * migrate_pg_schema runs inside db.in_transaction under an advisory lock: it reads the version
 * from schema_version, creates that table on an empty database, applies each MIGRATIONS entry from
 * the found version up to the target, and rewrites the single version row. check_pg_schema only
 * reads the version, and throws PgError with the action to take unless it equals
 * PG_SCHEMA_VERSION; pg_beacons and pg_beacon_span call it before every query. read_version gives
 * 0 both for a missing table and for an empty one.
 */
#include "pg_schema.hpp"

#include <array>
#include <string>

namespace talvori {
namespace {

// Any constant shared by every installer: the migration lock's key.
constexpr const char* LOCK_MIGRATION = "SELECT pg_advisory_xact_lock(7461110001)";

// Migrations[i] takes the schema from version i to version i + 1.
constexpr std::array<const char*, PG_SCHEMA_VERSION> MIGRATIONS = {
    R"sql(
CREATE TABLE stations (
    id   bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    name text NOT NULL UNIQUE
);
CREATE TABLE beacons (
    id         bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    bootcount   integer NOT NULL,
    uptime_sec  bigint NOT NULL,
    beacon_id   smallint NOT NULL,
    beacon_type smallint NOT NULL,
    battery_mv  integer NOT NULL,
    rssi        smallint NOT NULL,
    cmd_heard   integer NOT NULL,
    eps_mask    smallint NOT NULL,
    first_at    timestamptz NOT NULL,
    UNIQUE (bootcount, uptime_sec, beacon_id)
);
CREATE INDEX beacons_first_at ON beacons (first_at);
CREATE TABLE samples (
    beacon_ref bigint NOT NULL REFERENCES beacons (id),
    sample_num smallint NOT NULL,
    time_sec   bigint NOT NULL,
    gss_a      integer NOT NULL,
    gss_b      integer NOT NULL,
    gss_c      integer NOT NULL,
    gss_d      integer NOT NULL,
    ess_x      smallint NOT NULL,
    ess_y      smallint NOT NULL,
    illum_0    smallint NOT NULL,
    illum_1    smallint NOT NULL,
    illum_2    smallint NOT NULL,
    PRIMARY KEY (beacon_ref, sample_num)
);
CREATE TABLE receptions (
    station_ref bigint NOT NULL REFERENCES stations (id),
    received_at timestamptz NOT NULL,
    raw_sha256  bytea NOT NULL,
    raw         bytea NOT NULL,
    source      text NOT NULL,
    time_origin smallint NOT NULL,
    beacon_ref  bigint REFERENCES beacons (id),
    PRIMARY KEY (station_ref, received_at, raw_sha256)
) PARTITION BY RANGE (received_at);
CREATE INDEX receptions_received_at ON receptions (received_at);
CREATE INDEX receptions_beacon ON receptions (beacon_ref);

-- The month partition that holds instant t, made when missing. Two stations may ask at once:
-- the advisory lock lets one create it and the other find it.
CREATE FUNCTION ensure_month(t timestamptz) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public AS $$
DECLARE
    first date := date_trunc('month', t AT TIME ZONE 'UTC')::date;
    name text := format('receptions_%s', to_char(first, 'YYYY_MM'));
BEGIN
    IF to_regclass(name) IS NOT NULL THEN
        RETURN;
    END IF;
    PERFORM pg_advisory_xact_lock(7461110002);
    EXECUTE format('CREATE TABLE IF NOT EXISTS %I PARTITION OF receptions '
                   'FOR VALUES FROM (%L) TO (%L)', name,
                   first::timestamp AT TIME ZONE 'UTC',
                   (first + interval '1 month')::timestamp AT TIME ZONE 'UTC');
END $$;

CREATE VIEW beacon_values AS
SELECT b.first_at AS time, b.beacon_id, b.beacon_type, b.bootcount, b.uptime_sec,
       round(b.uptime_sec / 3600.0, 2) AS uptime_hrs, b.battery_mv,
       round(b.battery_mv / 1000.0, 3) AS battery_v, NULLIF(b.rssi, 0) AS rssi, b.cmd_heard,
       b.eps_mask,
       (SELECT count(*) FROM receptions r WHERE r.beacon_ref = b.id) AS receptions,
       (SELECT string_agg(DISTINCT s.name, ',') FROM receptions r
          JOIN stations s ON s.id = r.station_ref WHERE r.beacon_ref = b.id) AS stations
FROM beacons b;
CREATE VIEW sample_values AS
SELECT b.first_at AS time, b.bootcount, b.uptime_sec, b.beacon_id, s.sample_num, s.time_sec,
       s.gss_a, s.gss_b, s.gss_c, s.gss_d, s.ess_x, s.ess_y, s.illum_0, s.illum_1, s.illum_2
FROM samples s JOIN beacons b ON b.id = s.beacon_ref;
CREATE VIEW reception_values AS
SELECT r.received_at AS time, st.name AS station, r.source, r.time_origin,
       length(r.raw) AS raw_length, encode(r.raw, 'hex') AS raw_hex, b.beacon_id, b.bootcount,
       b.uptime_sec, b.battery_mv, NULLIF(b.rssi, 0) AS rssi
FROM receptions r JOIN stations st ON st.id = r.station_ref
LEFT JOIN beacons b ON b.id = r.beacon_ref;
)sql",
    // No foreign keys: samples are only ever inserted by the statement that inserts their beacon,
    // receptions only joined to their station and beacon, and nothing is deleted, so the per-row
    // checks (a third of a sync's server time) guarded nothing.
    R"sql(
ALTER TABLE samples DROP CONSTRAINT samples_beacon_ref_fkey;
ALTER TABLE receptions DROP CONSTRAINT receptions_station_ref_fkey;
ALTER TABLE receptions DROP CONSTRAINT receptions_beacon_ref_fkey;
)sql",
};

// Shared by the installer and the checker, so both report a newer schema in the same words.
std::string newer_schema(int found) {
    return "the network archive's schema is version " + std::to_string(found) +
           ", newer than this program's (" + std::to_string(PG_SCHEMA_VERSION) + ")";
}

// The version, or 0 when the database has no schema of ours yet.
int read_version(PgConnection& db) {
    // to_regclass yields NULL for a missing relation, so this probe never fails on a fresh
    // database, where selecting from schema_version would; PostgreSQL prints a boolean as "t" or
    // "f".
    if (db.exec("SELECT to_regclass('schema_version') IS NULL").text(0, 0) == "t") return 0;
    const PgResult r = db.exec("SELECT version FROM schema_version");
    // An existing but empty table also counts as version 0, so the full set of migrations runs
    // again from the first.
    return r.rows() == 0 ? 0 : static_cast<int>(r.integer(0, 0));
}

}  // namespace

// target must be at most PG_SCHEMA_VERSION, the size of MIGRATIONS, since MIGRATIONS[v] is read
// for every v below target.
int migrate_pg_schema(PgConnection& db, int target) {
    return db.in_transaction([&] {
        // The lock comes before the version is read, so a second installer waits here until the
        // first one's transaction ends, then reads the raised version and has nothing to do;
        // pg_advisory_xact_lock releases at the end of the transaction.
        db.exec(LOCK_MIGRATION);
        const int found = read_version(db);
        if (found > PG_SCHEMA_VERSION) throw PgError(newer_schema(found));
        // Created before the early return, so even a call that runs no migration leaves the table
        // in place for the next read.
        if (found == 0) db.exec("CREATE TABLE schema_version (version integer NOT NULL)");
        // Nothing to run: the version row is left as found, e.g. found 2 with target 1 returns 2
        // unchanged.
        if (found >= target) return found;
        // From an empty database with target 2, MIGRATIONS[0] builds the tables, function and
        // views and MIGRATIONS[1] drops the foreign keys; from version 1, only MIGRATIONS[1] runs.
        for (int v = found; v < target; ++v) db.exec(MIGRATIONS[v]);
        // Deleting before inserting keeps schema_version at exactly one row; on a freshly created
        // table the delete removes nothing.
        db.exec("DELETE FROM schema_version");
        db.exec("INSERT INTO schema_version VALUES ($1)", {std::to_string(target)});
        return found;
    });
}

// A plain read, with no lock or transaction: it never changes the database.
void check_pg_schema(PgConnection& db) {
    const int found = read_version(db);
    if (found == PG_SCHEMA_VERSION) return;
    if (found > PG_SCHEMA_VERSION) {
        throw PgError(newer_schema(found));
    }
    // 0 means nothing is installed yet; any other value below PG_SCHEMA_VERSION is an older schema
    // that migrate_pg_schema can raise.
    throw PgError(found == 0 ? "the network archive has no schema yet: run --archive-init URL"
                             : "the network archive's schema is version " + std::to_string(found) +
                                   ": run --archive-init URL to migrate it");
}

}  // namespace talvori
