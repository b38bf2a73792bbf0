#pragma once
// A small RAII wrapper over the SQLite C API: a connection, prepared statements that are kept and
// re-bound, and a transaction that rolls back unless committed. Every failure throws
// ArchiveError with a one-line reason.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "bytes.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace talvori {

class ArchiveError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class Database {
  public:
    enum class Mode { read_write_create, read_only };

    // Opens (or creates) the file; a busy database is waited on for up to busy_timeout_ms.
    explicit Database(const std::filesystem::path& path, Mode mode = Mode::read_write_create,
                      int busy_timeout_ms = 30000);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Runs one or more statements that return no rows.
    void exec(std::string_view sql);
    std::int64_t last_insert_rowid() const;
    // Rows changed by the last INSERT, UPDATE or DELETE.
    int changes() const;
    sqlite3* handle() const { return db_; }
    const std::filesystem::path& path() const { return path_; }

    // Throws ArchiveError "<what>: <SQLite's message>" for a failing result code.
    [[noreturn]] void fail(std::string_view what) const;

  private:
    sqlite3* db_ = nullptr;
    std::filesystem::path path_;
};

class Statement {
  public:
    Statement(Database& db, std::string_view sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Parameters count from 1, as in SQL.
    Statement& bind(int index, std::int64_t value);
    Statement& bind(int index, std::string_view text);
    Statement& bind(int index, ByteView blob);
    Statement& bind_null(int index);
    Statement& bind_double(int index, double value);

    // Steps once: true while a row is available.
    bool step();
    // Steps a statement that returns no rows, then resets it.
    void run();
    // Resets the statement for new bindings (the previous bindings stay until rebound).
    void reset();

    std::int64_t column_int(int index) const;
    double column_double(int index) const;
    std::string column_text(int index) const;
    Bytes column_blob(int index) const;
    bool column_is_null(int index) const;

  private:
    Database& db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// BEGIN IMMEDIATE on construction; ROLLBACK on destruction unless commit() was called.
class Transaction {
  public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

  private:
    Database& db_;
    bool open_ = true;
};

// The single integer of a query like "PRAGMA user_version" or "SELECT count(*) ...".
std::int64_t query_int(Database& db, std::string_view sql);

}  // namespace talvori
