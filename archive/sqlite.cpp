/*
 * Wraps SQLite so that every failing result code becomes an ArchiveError through Database::fail.
 * Statement holds a reference to its Database, which must outlive it. Transaction takes the write
 * lock in its constructor and rolls back in its destructor unless commit() ran.
 */
#include "sqlite.hpp"

#include <sqlite3.h>

#include <string>
#include <system_error>

namespace talvori {

Database::Database(const std::filesystem::path& path, Mode mode, int busy_timeout_ms)
    : path_(path) {
    // A FIFO or a device would block the open or be read as a database: refused unopened.
    std::error_code error;
    // A path that does not exist yet passes this check, so read-write mode can create it.
    const auto status = std::filesystem::status(path, error);
    if (!error && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
        throw ArchiveError("cannot open " + path.string() + ": not a regular file");
    const int flags =
        mode == Mode::read_only ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    // NOMUTEX leaves the connection without locking of its own, so one Database must not be used
    // by two threads at once.
    if (sqlite3_open_v2(path.c_str(), &db_, flags | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        // A failed open may still return a handle, which is closed here; a null handle means there
        // was no memory for one.
        const std::string reason = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw ArchiveError("cannot open " + path.string() + ": " + reason);
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, busy_timeout_ms);
}

Database::~Database() {
    sqlite3_close_v2(db_);
}

void Database::exec(std::string_view sql) {
    const std::string text(sql);
    if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) fail("SQL failed");
}

std::int64_t Database::last_insert_rowid() const {
    return sqlite3_last_insert_rowid(db_);
}

int Database::changes() const {
    return sqlite3_changes(db_);
}

void Database::fail(std::string_view what) const {
    throw ArchiveError(std::string(what) + " (" + path_.string() + "): " + sqlite3_errmsg(db_));
}

Statement::Statement(Database& db, std::string_view sql) : db_(db) {
    // Only the first statement in sql is compiled, because the tail pointer is not asked for.
    if (sqlite3_prepare_v3(db.handle(), sql.data(), static_cast<int>(sql.size()),
                           SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) != SQLITE_OK)
        db.fail("cannot prepare a query");
}

Statement::~Statement() {
    sqlite3_finalize(stmt_);
}

Statement& Statement::bind(int index, std::int64_t value) {
    if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) db_.fail("cannot bind");
    return *this;
}

Statement& Statement::bind(int index, std::string_view text) {
    // TRANSIENT makes SQLite copy the text, so the view need not outlive the call.
    if (sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT) != SQLITE_OK)
        db_.fail("cannot bind");
    return *this;
}

Statement& Statement::bind(int index, ByteView blob) {
    // A zero-length blob still binds as a blob, never as NULL.
    static constexpr std::uint8_t none = 0;
    // SQLite would bind a null data pointer as NULL, so an empty blob points at a dummy byte
    // instead.
    if (sqlite3_bind_blob(stmt_, index, blob.empty() ? &none : blob.data(),
                          static_cast<int>(blob.size()), SQLITE_TRANSIENT) != SQLITE_OK)
        db_.fail("cannot bind");
    return *this;
}

Statement& Statement::bind_null(int index) {
    if (sqlite3_bind_null(stmt_, index) != SQLITE_OK) db_.fail("cannot bind");
    return *this;
}

bool Statement::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // The statement is reset before the throw so it can be stepped again with new bindings.
    sqlite3_reset(stmt_);
    db_.fail("query failed");
}

void Statement::run() {
    step();
    reset();
}

void Statement::reset() {
    sqlite3_reset(stmt_);
}

std::int64_t Statement::column_int(int index) const {
    return sqlite3_column_int64(stmt_, index);
}

Statement& Statement::bind_double(int index, double value) {
    if (sqlite3_bind_double(stmt_, index, value) != SQLITE_OK) db_.fail("bind");
    return *this;
}

double Statement::column_double(int index) const {
    return sqlite3_column_double(stmt_, index);
}

std::string Statement::column_text(int index) const {
    const auto* p = sqlite3_column_text(stmt_, index);
    // A NULL column reads as an empty string; the byte count keeps any embedded zero bytes.
    return p ? std::string(reinterpret_cast<const char*>(p),
                           static_cast<std::size_t>(sqlite3_column_bytes(stmt_, index)))
             : std::string();
}

Bytes Statement::column_blob(int index) const {
    const auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt_, index));
    // NULL and zero-length blobs both come back as empty Bytes.
    return p ? Bytes(p, p + sqlite3_column_bytes(stmt_, index)) : Bytes();
}

bool Statement::column_is_null(int index) const {
    return sqlite3_column_type(stmt_, index) == SQLITE_NULL;
}

Transaction::Transaction(Database& db) : db_(db) {
    // IMMEDIATE takes the write lock now, waiting up to the busy timeout, rather than at the first
    // write.
    db_.exec("BEGIN IMMEDIATE");
}

Transaction::~Transaction() {
    // sqlite3_exec is called directly rather than through exec, so a failing rollback cannot throw
    // from the destructor.
    if (open_) sqlite3_exec(db_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit() {
    db_.exec("COMMIT");
    // If COMMIT throws, open_ stays true and the destructor rolls back.
    open_ = false;
}

std::int64_t query_int(Database& db, std::string_view sql) {
    Statement s(db, sql);
    return s.step() ? s.column_int(0) : 0;
}

}  // namespace talvori
