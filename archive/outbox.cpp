/*
 * Keeps one destination's upload queue in the outbox table, joined with reception rows. Queries
 * prepares every fixed statement once, and the constructor binds the destination to ?1 in each of
 * them. The methods bind only the later parameters. Receptions enter through enqueue,
 * enqueue_range or enqueue_backlog, are read in batches by due, and leave the pending state (0)
 * through mark_sent (1) or mark_failed (2). mark_retry keeps an entry pending but moves its
 * next_attempt_ms.
 */
#include "outbox.hpp"

#include <algorithm>
#include <tuple>

#include "schema.hpp"

namespace talvori {
namespace {

// An entry's columns, in read_entry's order.
std::string entry_columns() {
    // read_entry reads by position, so the names joined in here must supply exactly columns 3 and
    // 4 (station, source), with raw at 5.
    return "SELECT r.id, r.received_ms, r.time_origin, " + std::string(RECEPTION_NAMES) +
           ", r.raw, o.attempts, o.last_error";
}

std::string entry_query(std::string_view where_and_order) {
    return entry_columns() + " FROM outbox o JOIN reception r ON r.id = o.reception" +
           std::string(RECEPTION_NAME_JOINS) + std::string(where_and_order);
}

// The oldest due receptions are chosen by their keys alone (reception time and id: a narrow
// sort of the due entries, bounded by the limit), and only the chosen ones are read whole, then
// put in order here. Sorting whole entries (raw bytes, station, source) in SQLite cost a backlog
// one wide sort of every pending entry per batch.
std::string due_query() {
    // ?1 is the destination, ?2 the current time and ?3 the limit. The outer query has no ORDER
    // BY, so due sorts the rows afterwards.
    return R"sql(
    WITH chosen AS (
        SELECT r.received_ms, r.id FROM outbox o JOIN reception r ON r.id = o.reception
        WHERE o.destination = ?1 AND o.state = 0 AND o.next_attempt_ms <= ?2
        ORDER BY r.received_ms, r.id LIMIT ?3))sql" +
           entry_columns() +
           " FROM chosen c JOIN reception r ON r.id = c.id"
           " JOIN outbox o ON o.destination = ?1 AND o.reception = c.id" +
           std::string(RECEPTION_NAME_JOINS);
}

OutboxEntry read_entry(const Statement& s) {
    return OutboxEntry{.reception_id = s.column_int(0),
                       .received_ms = s.column_int(1),
                       .time_origin = static_cast<int>(s.column_int(2)),
                       .station = s.column_text(3),
                       .source = s.column_text(4),
                       .raw = s.column_blob(5),
                       .attempts = static_cast<int>(s.column_int(6)),
                       .last_error = s.column_text(7)};
}

}  // namespace

struct Outbox::Queries {
    explicit Queries(Database& db)
        : enqueue(db,
                  "INSERT OR IGNORE INTO outbox (destination, reception, next_attempt_ms) "
                  "SELECT ?1, value, ?3 FROM json_each(?2)"),
          due(db, due_query()),
          next_attempt(db,
                       "SELECT min(next_attempt_ms) FROM outbox "
                       "WHERE destination = ?1 AND state = 0"),
          sent(db, "UPDATE outbox SET state = 1 WHERE destination = ?1 AND reception = ?2"),
          retry(db,
                "UPDATE outbox SET attempts = attempts + 1, next_attempt_ms = ?3, "
                "last_error = ?4 WHERE destination = ?1 AND reception = ?2"),
          failed(db,
                 "UPDATE outbox SET state = 2, attempts = attempts + 1, last_error = ?3 "
                 "WHERE destination = ?1 AND reception = ?2"),
          retry_failed(db,
                       "UPDATE outbox SET state = 0, next_attempt_ms = ?2 "
                       "WHERE destination = ?1 AND state = 2"),
          counts(db, "SELECT state, count(*) FROM outbox WHERE destination = ?1 GROUP BY state"),
          pending(db, "SELECT count(*) FROM outbox WHERE destination = ?1 AND state = 0"),
          failed_entries(db, entry_query("WHERE o.destination = ?1 AND o.state = 2 "
                                         "ORDER BY r.received_ms, r.id")) {}
    Statement enqueue, due, next_attempt, sent, retry, failed, retry_failed, counts, pending,
        failed_entries;
};

Outbox::Outbox(const std::filesystem::path& archive_path, std::string destination)
    : destination_(std::move(destination)),
      db_(open_archive(archive_path)),
      q_(std::make_unique<Queries>(*db_)) {
    for (Statement* s :
         {&q_->enqueue, &q_->due, &q_->next_attempt, &q_->sent, &q_->retry, &q_->failed,
          &q_->retry_failed, &q_->counts, &q_->pending, &q_->failed_entries})
        s->bind(1, destination_);
}

Outbox::~Outbox() = default;

std::int64_t Outbox::enqueue(std::span<const std::int64_t> reception_ids, std::int64_t now_ms) {
    // Returning early also keeps the code from producing "]" out of a lone "[". Example: ids 5 and
    // 9 build "[5,9,", and the final comma becomes "]".
    if (reception_ids.empty()) return 0;
    // The ids go as one JSON array, which json_each turns back into rows.
    std::string ids = "[";
    for (const std::int64_t id : reception_ids) {
        ids += std::to_string(id);
        ids += ',';
    }
    ids.back() = ']';
    // The change count covers only rows actually inserted; ignored duplicates are not counted.
    q_->enqueue.bind(2, ids).bind(3, now_ms).run();
    return db_->changes();
}

std::int64_t Outbox::enqueue_range(std::int64_t from_ms, std::int64_t to_ms,
                                   const std::function<bool(const RangeReception&)>& admits,
                                   std::int64_t now_ms) {
    // Prepared on each call. BETWEEN includes both ends.
    Statement range(*db_,
                    "SELECT id, time_origin, raw FROM reception "
                    "WHERE received_ms BETWEEN ?1 AND ?2 ORDER BY received_ms, id");
    range.bind(1, from_ms).bind(2, to_ms);
    return enqueue_admitted(range, admits, now_ms);
}

std::int64_t Outbox::enqueue_backlog(const std::function<bool(const RangeReception&)>& admits,
                                     std::int64_t now_ms) {
    // Selects receptions with no outbox row for this destination in any state, so entries already
    // sent or failed are not queued again.
    Statement backlog(*db_,
                      "SELECT r.id, r.time_origin, r.raw FROM reception r WHERE NOT EXISTS "
                      "(SELECT 1 FROM outbox o WHERE o.destination = ?1 AND o.reception = r.id) "
                      "ORDER BY r.received_ms, r.id");
    backlog.bind(1, destination_);
    return enqueue_admitted(backlog, admits, now_ms);
}

std::int64_t Outbox::enqueue_admitted(Statement& receptions,
                                      const std::function<bool(const RangeReception&)>& admits,
                                      std::int64_t now_ms) {
    std::vector<std::int64_t> admitted;
    // All admitted ids are collected first and then queued by a single enqueue call. The view
    // passed to admits points into raw, which lives only for this loop pass.
    while (receptions.step()) {
        const Bytes raw = receptions.column_blob(2);
        if (admits(
                {receptions.column_int(0), static_cast<TimeOrigin>(receptions.column_int(1)), raw}))
            admitted.push_back(receptions.column_int(0));
    }
    return enqueue(admitted, now_ms);
}

std::vector<OutboxEntry> Outbox::due(std::int64_t now_ms, std::size_t limit) {
    std::vector<OutboxEntry> out;
    Statement& s = q_->due;
    // The limit is cast to a signed integer for SQLite. The statement is reset once all rows are
    // read, so it is ready for the next call.
    s.bind(2, now_ms).bind(3, static_cast<std::int64_t>(limit));
    while (s.step()) out.push_back(read_entry(s));
    s.reset();
    std::sort(out.begin(), out.end(), [](const OutboxEntry& a, const OutboxEntry& b) {
        return std::tie(a.received_ms, a.reception_id) < std::tie(b.received_ms, b.reception_id);
    });
    return out;
}

std::optional<std::int64_t> Outbox::next_attempt_ms() {
    Statement& s = q_->next_attempt;
    // min() over no pending rows still returns one row, holding NULL, which becomes nullopt.
    s.step();
    std::optional<std::int64_t> at;
    if (!s.column_is_null(0)) at = s.column_int(0);
    s.reset();
    return at;
}

void Outbox::mark_sent(std::span<const std::int64_t> reception_ids) {
    // All the ids are marked in one transaction, so either every one of them is marked or none is.
    Transaction tx(*db_);
    for (const std::int64_t id : reception_ids) q_->sent.bind(2, id).run();
    tx.commit();
}

void Outbox::mark_retry(std::span<const std::int64_t> reception_ids, std::int64_t next_attempt_ms,
                        std::string_view error) {
    Transaction tx(*db_);
    // The time and the error are bound once; only the reception id changes between runs.
    q_->retry.bind(3, next_attempt_ms).bind(4, error);
    for (const std::int64_t id : reception_ids) q_->retry.bind(2, id).run();
    tx.commit();
}

void Outbox::mark_failed(std::int64_t reception_id, std::string_view reason) {
    // A single update, without an explicit transaction.
    q_->failed.bind(2, reception_id).bind(3, reason).run();
}

std::int64_t Outbox::retry_failed(std::int64_t now_ms) {
    // Every failed entry becomes pending again and due at now_ms. Its attempts count and
    // last_error are kept.
    q_->retry_failed.bind(2, now_ms).run();
    return db_->changes();
}

void Outbox::clamp_next_attempts(std::int64_t latest_ms) {
    // Only pending entries due later than latest_ms move; earlier ones keep their time.
    Statement clamp(*db_,
                    "UPDATE outbox SET next_attempt_ms = ?2 "
                    "WHERE destination = ?1 AND state = 0 AND next_attempt_ms > ?2");
    clamp.bind(1, destination_).bind(2, latest_ms).run();
}

OutboxCounts Outbox::counts() {
    OutboxCounts c;
    Statement& s = q_->counts;
    while (s.step()) {
        const std::int64_t n = s.column_int(1);
        // States that have no rows are missing from the GROUP BY and stay 0. A state value outside
        // the three cases matches nothing and is skipped.
        switch (static_cast<OutboxState>(s.column_int(0))) {
            case OutboxState::pending:
                c.pending = n;
                break;
            case OutboxState::sent:
                c.sent = n;
                break;
            case OutboxState::failed:
                c.failed = n;
                break;
        }
    }
    s.reset();
    return c;
}

std::int64_t Outbox::pending() {
    Statement& s = q_->pending;
    s.step();
    const std::int64_t n = s.column_int(0);
    s.reset();
    return n;
}

std::vector<OutboxEntry> Outbox::failed_entries() {
    std::vector<OutboxEntry> out;
    Statement& s = q_->failed_entries;
    while (s.step()) out.push_back(read_entry(s));
    s.reset();
    return out;
}

}  // namespace talvori
