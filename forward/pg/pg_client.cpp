#include "pg_client.hpp"

#include <chrono>
#include <string>
#include <tuple>

#include "frame_decoder.hpp"
#include "kiss.hpp"
#include "pg_schema.hpp"

namespace talvori {
namespace {

constexpr const char* STAGING = R"sql(
CREATE TEMP TABLE IF NOT EXISTS staged_receptions (
    station text, received_ms bigint, time_origin smallint, source text, raw bytea,
    bootcount integer, uptime_sec bigint, beacon_id smallint, beacon_type smallint,
    battery_mv integer, rssi smallint, cmd_heard integer, eps_mask smallint
) ON COMMIT DELETE ROWS;
CREATE TEMP TABLE IF NOT EXISTS staged_samples (
    bootcount integer, uptime_sec bigint, beacon_id smallint, sample_num smallint,
    time_sec bigint, gss_a integer, gss_b integer, gss_c integer, gss_d integer,
    ess_x smallint, ess_y smallint, illum_0 smallint, illum_1 smallint, illum_2 smallint
) ON COMMIT DELETE ROWS;
)sql";

// Milliseconds since the epoch as timestamptz, exactly.
#define AT_MS(column) "(timestamptz 'epoch' + " column " * interval '1 millisecond')"

// Stations first, in name order; then the new beacons in key order (two stations that store the
// same pass at once take the key locks in the same order, so they wait, never deadlock) with
// their samples; then the receptions, each joined to its station and beacon.
constexpr const char* MOVE_STAGED = R"sql(
INSERT INTO stations (name) SELECT DISTINCT station FROM staged_receptions ORDER BY 1
ON CONFLICT DO NOTHING;
WITH new_beacons AS (
    INSERT INTO beacons (bootcount, uptime_sec, beacon_id, beacon_type, battery_mv, rssi,
                         cmd_heard, eps_mask, first_at)
    SELECT DISTINCT ON (bootcount, uptime_sec, beacon_id) bootcount, uptime_sec, beacon_id,
           beacon_type, battery_mv, rssi, cmd_heard, eps_mask, )sql" AT_MS("received_ms") R"sql(
    FROM staged_receptions WHERE bootcount IS NOT NULL
    ORDER BY bootcount, uptime_sec, beacon_id, received_ms
    ON CONFLICT DO NOTHING
    RETURNING id, bootcount, uptime_sec, beacon_id)
INSERT INTO samples
SELECT n.id, s.sample_num, s.time_sec, s.gss_a, s.gss_b, s.gss_c, s.gss_d, s.ess_x, s.ess_y,
       s.illum_0, s.illum_1, s.illum_2
FROM new_beacons n JOIN staged_samples s USING (bootcount, uptime_sec, beacon_id);
)sql";

constexpr const char* STORE_RECEPTIONS = R"sql(
INSERT INTO receptions (station_ref, received_at, raw_sha256, raw, source, time_origin, beacon_ref)
SELECT st.id, )sql" AT_MS(
    "r.received_ms") R"sql(, sha256(r.raw), r.raw, r.source, r.time_origin, b.id
FROM staged_receptions r JOIN stations st ON st.name = r.station
LEFT JOIN beacons b ON b.bootcount = r.bootcount AND b.uptime_sec = r.uptime_sec
                   AND b.beacon_id = r.beacon_id
ON CONFLICT DO NOTHING
)sql";

#undef AT_MS

// COPY's text format: tab between fields, a line per row, \N for NULL, backslash escapes.
class CopyRows {
  public:
    CopyRows& text(std::string_view value) {
        separate();
        for (const char c : value) {
            switch (c) {
                case '\\':
                    rows_ += "\\\\";
                    break;
                case '\t':
                    rows_ += "\\t";
                    break;
                case '\n':
                    rows_ += "\\n";
                    break;
                case '\r':
                    rows_ += "\\r";
                    break;
                default:
                    rows_ += c;
            }
        }
        return *this;
    }
    CopyRows& number(std::int64_t value) {
        separate();
        rows_ += std::to_string(value);
        return *this;
    }
    CopyRows& null() {
        separate();
        rows_ += "\\N";
        return *this;
    }
    // bytea in hex: "\x" followed by two digits a byte; the backslash escaped for COPY.
    CopyRows& bytes(ByteView value) {
        static constexpr char DIGITS[] = "0123456789abcdef";
        separate();
        rows_ += "\\\\x";
        for (const std::uint8_t b : value) {
            rows_ += DIGITS[b >> 4];
            rows_ += DIGITS[b & 0x0F];
        }
        return *this;
    }
    void end_row() {
        rows_ += '\n';
        first_ = true;
    }
    const std::string& rows() const { return rows_; }

  private:
    void separate() {
        if (!first_) rows_ += '\t';
        first_ = false;
    }
    std::string rows_;
    bool first_ = true;
};

// The beacon a reception carries: the frame without its KISS envelope, decoded from its
// signature; none for a foreign or short frame.
std::optional<BeaconTelemetry> beacon_of(const Bytes& raw) {
    const Bytes frame = unwrap_kiss(raw);
    const std::size_t at = find_signature(frame);
    if (at == std::string_view::npos) return std::nullopt;
    return parse_talvori_telemetry_dict(ByteView(frame).subspan(at));
}

int month_of(std::int64_t ms) {
    using namespace std::chrono;
    const year_month_day day{floor<days>(sys_time<milliseconds>(milliseconds(ms)))};
    return static_cast<int>(day.year()) * 12 + static_cast<int>(unsigned(day.month())) - 1;
}

}  // namespace

PgClient::PgClient(PgConnection& db) : db_(db) {
    check_pg_schema(db_);
    db_.exec(STAGING);
}

// A month's partition is made outside the batch's transaction: making one locks the whole
// receptions table for a moment, which must not wait behind other stations' open batches.
void PgClient::ensure_months(std::span<const OutboxEntry> batch) {
    for (const OutboxEntry& e : batch) {
        const int month = month_of(e.received_ms);
        if (months_.contains(month)) continue;
        db_.exec("SELECT ensure_month(timestamptz 'epoch' + $1::bigint * interval '1 millisecond')",
                 {std::to_string(e.received_ms)});
        months_.insert(month);
    }
}

std::int64_t PgClient::upload(std::span<const OutboxEntry> batch) {
    if (batch.empty()) return 0;
    ensure_months(batch);
    CopyRows receptions, samples;
    std::set<std::tuple<int, std::uint32_t, int>> staged_beacons;
    for (const OutboxEntry& e : batch) {
        receptions.text(e.station)
            .number(e.received_ms)
            .number(e.time_origin)
            .text(e.source)
            .bytes(e.raw);
        const std::optional<BeaconTelemetry> t = beacon_of(e.raw);
        if (!t) {
            for (int i = 0; i < 8; ++i) receptions.null();
            receptions.end_row();
            continue;
        }
        receptions.number(t->bootcount)
            .number(t->uptime_sec)
            .number(t->beacon_id)
            .number(t->beacon_type)
            .number(t->battery_mv)
            .number(t->rssi)
            .number(t->cmd_heard)
            .number(t->eps_mask)
            .end_row();
        // A beacon heard twice in the batch: its samples are staged once.
        if (!staged_beacons.emplace(t->bootcount, t->uptime_sec, t->beacon_id).second) continue;
        for (const SensorSample& s : t->samples) {
            samples.number(t->bootcount).number(t->uptime_sec).number(t->beacon_id);
            samples.number(s.sample_num).number(s.time_sec);
            samples.number(s.gss_a).number(s.gss_b).number(s.gss_c).number(s.gss_d);
            samples.number(s.ess_x).number(s.ess_y);
            samples.number(s.illum[0]).number(s.illum[1]).number(s.illum[2]).end_row();
        }
    }
    return db_.in_transaction([&] {
        db_.copy_in("COPY staged_receptions FROM STDIN", receptions.rows());
        if (!samples.rows().empty()) db_.copy_in("COPY staged_samples FROM STDIN", samples.rows());
        db_.exec(MOVE_STAGED);
        return static_cast<std::int64_t>(db_.exec(STORE_RECEPTIONS).affected_rows());
    });
}

}  // namespace talvori
