/*
 * Stores alarm transitions and runs the webhook queue through statements prepared once per
 * connection in Queries. store inserts each transition and, with the webhook on, a queue row keyed
 * by its row id, all inside one transaction. webhook_due and webhook_next_attempt_ms read pending
 * rows (state 0) in transition order; webhook_sent moves a row to state 1, and webhook_retry
 * reschedules it and records the error. read_alarm_transitions stands apart from any AlarmLog and
 * opens a read-only connection of its own.
 */
#include "alarm_log.hpp"

#include "schema.hpp"

namespace talvori {
namespace {

// The column list shared by every query that yields whole records; read_record reads by these
// positions, so reordering one means reordering the other.
constexpr std::string_view COLUMNS =
    "t.id, t.time_ms, t.rule, t.from_state, t.to_state, t.severity, t.highest, t.raised_ms, "
    "t.value, t.worst, t.operator, t.comment, t.detail, t.notice";

// Converts the current row of a statement that selects COLUMNS; state and severity columns are
// narrowed to int, and notice is true for any nonzero stored value.
AlarmRecord read_record(const Statement& s) {
    return {.id = s.column_int(0),
            .time_ms = s.column_int(1),
            .rule = s.column_text(2),
            .from_state = static_cast<int>(s.column_int(3)),
            .to_state = static_cast<int>(s.column_int(4)),
            .severity = static_cast<int>(s.column_int(5)),
            .highest = static_cast<int>(s.column_int(6)),
            .raised_ms = s.column_int(7),
            .value = s.column_double(8),
            .worst = s.column_double(9),
            .operator_name = s.column_text(10),
            .comment = s.column_text(11),
            .detail = s.column_text(12),
            .notice = s.column_int(13) != 0};
}

}  // namespace

// An empty rule, or a negative highest or to_state, matches anything; both time bounds are
// inclusive, so the default from_ms of 0 leaves out records with negative times.
bool AlarmFilter::matches(const AlarmRecord& r) const {
    return r.time_ms >= from_ms && r.time_ms <= to_ms && (rule.empty() || r.rule == rule) &&
           (highest < 0 || r.highest == highest) && (to_state < 0 || r.to_state == to_state);
}

std::vector<AlarmRecord> read_alarm_transitions(const std::filesystem::path& path,
                                                const AlarmFilter& filter, std::size_t limit) {
    std::vector<AlarmRecord> out;
    std::error_code ec;
    // A missing file gives an empty list instead of a failed read-only open; an error while
    // testing for the file is treated as missing.
    if (!std::filesystem::exists(path, ec)) return out;
    Database db(path, Database::Mode::read_only);
    // Without the alarm_transition table the SELECT below could not be prepared, so an archive
    // that lacks it reads as empty.
    if (query_int(db, "SELECT count(*) FROM sqlite_master WHERE name = 'alarm_transition'") == 0)
        return out;
    // The same test as AlarmFilter::matches.
    Statement newest(db, "SELECT " + std::string(COLUMNS) +
                             " FROM alarm_transition t WHERE t.time_ms BETWEEN ?1 AND ?2 "
                             "AND (?3 = '' OR t.rule = ?3) AND (?4 < 0 OR t.highest = ?4) "
                             "AND (?5 < 0 OR t.to_state = ?5) "
                             "ORDER BY t.time_ms DESC, t.id DESC LIMIT ?6");
    // The int fields are widened to std::int64_t so the integer bind is chosen; ?3 takes the rule
    // text, which the SQL compares with '' to mean every rule.
    newest.bind(1, filter.from_ms)
        .bind(2, filter.to_ms)
        .bind(3, filter.rule)
        .bind(4, std::int64_t{filter.highest})
        .bind(5, std::int64_t{filter.to_state})
        .bind(6, static_cast<std::int64_t>(limit));
    while (newest.step()) out.push_back(read_record(newest));
    return out;
}

struct AlarmLog::Queries {
    // queue uses INSERT OR IGNORE, so a row that conflicts with one already queued is skipped
    // instead of failing the transaction. due compares now only with the oldest pending row's
    // next_attempt_ms: with the oldest due at 5000 and a later one at 9000, a call at 6000 returns
    // both, in id order.
    explicit Queries(Database& db)
        : insert(db,
                 "INSERT INTO alarm_transition (time_ms, rule, from_state, to_state, severity, "
                 "highest, raised_ms, value, worst, operator, comment, detail, notice) "
                 "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)"),
          queue(db,
                "INSERT OR IGNORE INTO alarm_webhook (transition, next_attempt_ms) "
                "VALUES (?1, ?2)"),
          history(db, "SELECT " + std::string(COLUMNS) +
                          " FROM alarm_transition t WHERE t.time_ms BETWEEN ?1 AND ?2 "
                          "ORDER BY t.time_ms, t.id"),
          due(db, "SELECT " + std::string(COLUMNS) +
                      " FROM alarm_webhook w JOIN alarm_transition t ON t.id = w.transition "
                      // In order: nothing is due while the oldest pending one waits.
                      "WHERE w.state = 0 AND ?1 >= (SELECT next_attempt_ms FROM alarm_webhook "
                      "WHERE state = 0 ORDER BY transition LIMIT 1) ORDER BY t.id LIMIT ?2"),
          next(db,
               "SELECT next_attempt_ms FROM alarm_webhook WHERE state = 0 "
               "ORDER BY transition LIMIT 1"),
          sent(db,
               "UPDATE alarm_webhook SET state = 1, attempts = attempts + 1, "
               "last_error = '' WHERE transition = ?1"),
          retry(db,
                "UPDATE alarm_webhook SET attempts = attempts + 1, next_attempt_ms = ?2, "
                "last_error = ?3 WHERE transition = ?1") {}
    // sent and retry both count an attempt; sent also clears last_error. Neither checks that the
    // id is queued, so an unknown id changes no row.
    Statement insert, queue, history, due, next, sent, retry;
};

// db_ is declared before q_, so the connection exists when Queries prepares against it and is
// destroyed after the statements.
AlarmLog::AlarmLog(const std::filesystem::path& archive_path)
    : db_(open_archive(archive_path)), q_(std::make_unique<Queries>(*db_)) {}

// Defined here, where Queries is a complete type, so the unique_ptr can delete it.
AlarmLog::~AlarmLog() = default;

void AlarmLog::store(std::span<const AlarmRecord> records, bool webhook, std::int64_t now_ms) {
    // An empty span opens no transaction.
    if (records.empty()) return;
    // Every insert of the batch, transitions and queue rows alike, runs inside this one
    // transaction, which commits only after the loop.
    Transaction tx(*db_);
    for (const AlarmRecord& r : records) {
        // r.id is not bound: the table assigns the row id, which last_insert_rowid reads back
        // below.
        q_->insert.bind(1, r.time_ms)
            .bind(2, r.rule)
            .bind(3, std::int64_t{r.from_state})
            .bind(4, std::int64_t{r.to_state})
            .bind(5, std::int64_t{r.severity})
            .bind(6, std::int64_t{r.highest})
            .bind(7, r.raised_ms)
            .bind_real(8, r.value)
            .bind_real(9, r.worst)
            .bind(10, r.operator_name)
            .bind(11, r.comment)
            .bind(12, r.detail)
            .bind(13, std::int64_t{r.notice ? 1 : 0})
            .run();
        // Must follow the insert directly: last_insert_rowid is the row just inserted on this
        // connection, and it becomes the queue row's transition key, due at now_ms.
        if (webhook) q_->queue.bind(1, db_->last_insert_rowid()).bind(2, now_ms).run();
    }
    tx.commit();
}

// Bounds are inclusive (BETWEEN); rows come oldest first, ties broken by id. The reset after
// stepping lets the next call bind again.
std::vector<AlarmRecord> AlarmLog::history(std::int64_t from_ms, std::int64_t to_ms) {
    std::vector<AlarmRecord> out;
    q_->history.bind(1, from_ms).bind(2, to_ms);
    while (q_->history.step()) out.push_back(read_record(q_->history));
    q_->history.reset();
    return out;
}

// limit caps one batch; the caller reports each row through webhook_sent or webhook_retry before
// the next call sees a changed queue.
std::vector<AlarmRecord> AlarmLog::webhook_due(std::int64_t now_ms, std::size_t limit) {
    std::vector<AlarmRecord> out;
    q_->due.bind(1, now_ms).bind(2, static_cast<std::int64_t>(limit));
    while (q_->due.step()) out.push_back(read_record(q_->due));
    q_->due.reset();
    return out;
}

// With nothing pending, step finds no row and the result stays nullopt; a stored NULL
// next_attempt_ms also gives nullopt.
std::optional<std::int64_t> AlarmLog::webhook_next_attempt_ms() {
    std::optional<std::int64_t> next;
    if (q_->next.step() && !q_->next.column_is_null(0)) next = q_->next.column_int(0);
    q_->next.reset();
    return next;
}

void AlarmLog::webhook_sent(std::int64_t id) {
    q_->sent.bind(1, id).run();
}

void AlarmLog::webhook_retry(std::int64_t id, std::int64_t next_attempt_ms,
                             std::string_view error) {
    q_->retry.bind(1, id).bind(2, next_attempt_ms).bind(3, error).run();
}

// Counts the rows still in state 0, those not yet accepted, with a fresh statement on each call.
std::int64_t AlarmLog::webhook_pending() {
    return query_int(*db_, "SELECT count(*) FROM alarm_webhook WHERE state = 0");
}

}  // namespace talvori
