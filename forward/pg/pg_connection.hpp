#pragma once
// A small RAII wrapper over libpq for the network archive. Every call runs in libpq's
// non-blocking mode and waits in poll() on the connection's socket beside a stop signal, so a
// stop ends a connect, a statement or a COPY within milliseconds (the connection is dropped and
// the server rolls back what was not committed). Every wait has a time-out.
#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "stop_signal.hpp"

struct pg_conn;
struct pg_result;

namespace talvori {

// A failure of the network archive; what() is a one-line reason. sqlstate is the server's
// five-character error code, empty for a connection failure or a time-out.
class PgError : public std::runtime_error {
  public:
    PgError(const std::string& reason, std::string sqlstate = {})
        : std::runtime_error(reason), sqlstate_(std::move(sqlstate)) {}
    const std::string& sqlstate() const { return sqlstate_; }
    // A deadlock or serialization failure: the same transaction may simply be run again.
    bool transient() const { return sqlstate_.starts_with("40"); }

  private:
    std::string sqlstate_;
};

// Thrown when the stop signal ends a call.
class PgStopped : public PgError {
  public:
    PgStopped() : PgError("stopped") {}
};

class PgResult {
  public:
    explicit PgResult(pg_result* result);
    int rows() const;
    bool is_null(int row, int column) const;
    std::string text(int row, int column) const;
    long long integer(int row, int column) const;
    // The rows an INSERT, UPDATE or DELETE touched.
    long long affected_rows() const;

  private:
    struct Clear {
        void operator()(pg_result* r) const;
    };
    std::unique_ptr<pg_result, Clear> result_;
};

// A text parameter of a statement; nullopt is SQL NULL.
using PgParam = std::optional<std::string>;

class PgConnection {
  public:
    // Connects to url (a libpq connection URI or key=value string; the password comes from
    // PGPASSWORD or ~/.pgpass). stop may be null. Throws PgError or PgStopped.
    PgConnection(const std::string& url, const StopSignal* stop,
                 std::chrono::milliseconds timeout = std::chrono::seconds(10));
    ~PgConnection();
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    // Runs one or more statements; returns the last result.
    PgResult exec(std::string_view sql);
    // Runs one statement with $1, $2 ... as text parameters.
    PgResult exec(const std::string& sql, const std::vector<PgParam>& params);
    // Runs "COPY ... FROM STDIN" and sends data (COPY text format) in pieces.
    void copy_in(std::string_view copy_sql, std::string_view data);

    // Runs body between BEGIN and COMMIT and returns what it returns. When it throws, the
    // transaction is rolled back (after a stop the connection is unusable: dropping it rolls back).
    template <typename Body>
    auto in_transaction(Body&& body) -> decltype(body()) {
        exec("BEGIN");
        try {
            if constexpr (std::is_void_v<decltype(body())>) {
                body();
                exec("COMMIT");
            } else {
                auto result = body();
                exec("COMMIT");
                return result;
            }
        } catch (const PgStopped&) {
            throw;
        } catch (const PgError&) {
            exec("ROLLBACK");
            throw;
        }
    }

  private:
    enum class Wait { read, write, both };
    void wait(Wait what);
    PgResult finish_command();
    void flush();
    [[noreturn]] void fail(std::string_view what);

    pg_conn* conn_ = nullptr;
    const StopSignal* stop_;
    std::chrono::milliseconds timeout_;
};

// Whether url carries a password: such a URL is never stored in the settings file. A string
// that libpq cannot parse has none.
bool url_has_password(const std::string& url);

}  // namespace talvori
