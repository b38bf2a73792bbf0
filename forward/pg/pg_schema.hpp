#pragma once
// The network archive's schema on PostgreSQL: the local archive's logical schema plus the
// station that heard each reception.
//
//   stations    id, name (unique)
//   beacons     id, (bootcount, uptime_sec, beacon_id) unique: one row per transmission, however
//               many stations heard it; first_at is its first stored reception's instant
//   samples     the nine sensor samples of a beacon, (beacon_ref, sample_num) unique
//   receptions  (station_ref, received_at, raw_sha256) unique; raw bytes as received; the
//               beacon it carries, or none for a foreign or rejected frame. Partitioned by month
//               (declarative range partitioning on received_at); a month's partition is made
//               by ensure_month(), a SECURITY DEFINER function, so a station needs no DDL rights.
//   No foreign keys since version 2 (their per-row checks cost a third of a sync): a beacon's
//               samples come in the statement that stores it, a reception is stored joined to
//               its station and beacon, and no row is ever deleted.
//   beacon_values, sample_values, reception_values: read-only views with a time column and one
//               column per decoded value, for dashboard tools.
//
// The version lives in the one-row table schema_version; migrations run in order, each in the
// transaction that raises the version, under an advisory lock so two installers never race.
#include "pg_connection.hpp"

namespace talvori {

inline constexpr int PG_SCHEMA_VERSION = 2;

// Creates the schema or migrates it to target (an older version only to test its migration);
// returns the version found before (0 for an empty database). Throws PgError, also for a
// schema newer than this program's.
int migrate_pg_schema(PgConnection& db, int target = PG_SCHEMA_VERSION);

// Throws PgError with a line that tells what to do when the database does not hold this
// program's schema version.
void check_pg_schema(PgConnection& db);

}  // namespace talvori
