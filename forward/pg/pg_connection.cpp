/*
 * Implements the libpq wrapper: every call sends through libpq's asynchronous API, then flush()
 * pushes the request out and finish_command() reads results, while wait() polls the socket beside
 * the stop signal's descriptor under its own deadline. copy_in uses finish_command twice, once to
 * reach the COPY IN state and once to collect the COPY's own result. PgResult owns a libpq result
 * through a unique_ptr whose deleter calls PQclear. Failures become a PgError with a one-line
 * message, and a stop becomes PgStopped.
 */
#include "pg_connection.hpp"

#include <libpq-fe.h>
#include <poll.h>

#include <cerrno>

namespace talvori {
namespace {

// libpq's messages end with a line break and may hold several lines: one line for a status.
std::string one_line(std::string_view message) {
    std::string line(message);
    while (!line.empty() && (line.back() == '\n' || line.back() == ' ')) line.pop_back();
    for (char& c : line) {
        if (c == '\n') c = ' ';
    }
    return line;
}

}  // namespace

void PgResult::Clear::operator()(pg_result* r) const {
    PQclear(r);
}

PgResult::PgResult(pg_result* result) : result_(result) {}

int PgResult::rows() const {
    return PQntuples(result_.get());
}

bool PgResult::is_null(int row, int column) const {
    return PQgetisnull(result_.get(), row, column) != 0;
}

std::string PgResult::text(int row, int column) const {
    return {PQgetvalue(result_.get(), row, column),
            static_cast<std::size_t>(PQgetlength(result_.get(), row, column))};
}

long long PgResult::integer(int row, int column) const {
    return std::stoll(text(row, column));
}

long long PgResult::affected_rows() const {
    const char* n = PQcmdTuples(result_.get());
    // PQcmdTuples gives an empty string for a command that reports no count; that reads as 0,
    // since stoll would throw on it.
    return *n == '\0' ? 0 : std::stoll(n);
}

PgConnection::PgConnection(const std::string& url, const StopSignal* stop,
                           std::chrono::milliseconds timeout)
    : stop_(stop), timeout_(timeout) {
    conn_ = PQconnectStart(url.c_str());
    if (conn_ == nullptr) throw PgError("network archive: out of memory");
    try {
        if (PQstatus(conn_) == CONNECTION_BAD) fail("cannot connect to the network archive");
        // The connection handshake as libpq's documentation describes it: poll until it says OK.
        for (PostgresPollingStatusType state = PGRES_POLLING_WRITING;;) {
            if (state == PGRES_POLLING_OK) break;
            if (state == PGRES_POLLING_FAILED) fail("cannot connect to the network archive");
            // The loop starts in the WRITING state, so the first pass waits for a writable socket
            // before the first PQconnectPoll.
            wait(state == PGRES_POLLING_READING ? Wait::read : Wait::write);
            state = PQconnectPoll(conn_);
        }
        // In non-blocking mode PQflush and PQputCopyData return instead of blocking, so every wait
        // goes through wait() and can see the stop signal.
        if (PQsetnonblocking(conn_, 1) != 0) fail("network archive");
    } catch (...) {
        // A constructor that throws gets no destructor: the handle is freed here.
        PQfinish(conn_);
        throw;
    }
}

PgConnection::~PgConnection() {
    PQfinish(conn_);
}

void PgConnection::fail(std::string_view what) {
    throw PgError(std::string(what) + ": " + one_line(PQerrorMessage(conn_)));
}

void PgConnection::wait(Wait what) {
    const short events = what == Wait::read    ? POLLIN
                         : what == Wait::write ? POLLOUT
                                               : POLLIN | POLLOUT;
    // With no stop signal the second descriptor is -1, which poll ignores and whose revents it
    // leaves at 0.
    pollfd fds[2] = {{PQsocket(conn_), events, 0}, {stop_ ? stop_->fd() : -1, POLLIN, 0}};
    // The deadline is fixed once per wait: with a 10 s time-out, an EINTR after 4 s polls again
    // with about 6000 ms left, not another 10 s.
    const auto end = std::chrono::steady_clock::now() + timeout_;
    for (;;) {
        if (is_stopped(stop_)) throw PgStopped();
        // Rounding up turns a remainder of 0.4 ms into 1 ms, so the last poll still runs instead
        // of timing out early.
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) throw PgError("network archive: no answer within the time-out");
        const int n = ::poll(fds, 2, static_cast<int>(left.count()));
        if (n < 0 && errno != EINTR) throw PgError("network archive: poll failed");
        // The stop descriptor is checked before the socket, so a stop wins even when the socket
        // became ready in the same poll.
        if (fds[1].revents != 0) throw PgStopped();
        // Any event on the socket returns, POLLERR or POLLHUP included; the libpq call that
        // follows then reports the failure.
        if (n > 0 && fds[0].revents != 0) return;
    }
}

void PgConnection::flush() {
    for (;;) {
        // PQflush gives 0 when everything queued was sent, 1 when data remains, -1 on failure.
        const int r = PQflush(conn_);
        if (r == 0) return;
        if (r < 0) fail("network archive");
        // Wait for room to write, but read too: the server may be sending while we send.
        wait(Wait::both);
        if (PQconsumeInput(conn_) == 0) fail("network archive");
    }
}

// Collects every result of the command sent; the last one is returned, the first error thrown.
PgResult PgConnection::finish_command() {
    flush();
    PgResult last(nullptr);
    std::optional<PgError> error;
    for (;;) {
        // PQisBusy stays nonzero while PQgetResult would block; input is consumed until a whole
        // result has arrived.
        while (PQisBusy(conn_) != 0) {
            wait(Wait::read);
            if (PQconsumeInput(conn_) == 0) fail("network archive");
        }
        PGresult* r = PQgetResult(conn_);
        // Only a null result ends the command; stopping earlier would leave the connection busy
        // for the next one.
        if (r == nullptr) break;
        const ExecStatusType status = PQresultStatus(r);
        // The server now waits for data, so nothing more is read here; copy_in sends the rows and
        // calls finish_command again.
        if (status == PGRES_COPY_IN) {
            PQclear(r);
            return PgResult(nullptr);  // the caller sends the data
        }
        // Only the first error is kept, but later results are still drained so the connection is
        // ready for the next command.
        if (status == PGRES_FATAL_ERROR && !error) {
            const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
            error.emplace("network archive: " + one_line(PQresultErrorMessage(r)),
                          state ? state : "");
        }
        last = PgResult(r);
    }
    if (error) throw *error;
    return last;
}

PgResult PgConnection::exec(std::string_view sql) {
    if (PQsendQuery(conn_, std::string(sql).c_str()) == 0) fail("network archive");
    return finish_command();
}

PgResult PgConnection::exec(const std::string& sql, const std::vector<PgParam>& params) {
    std::vector<const char*> values;
    values.reserve(params.size());
    for (const PgParam& p : params) values.push_back(p ? p->c_str() : nullptr);
    if (PQsendQueryParams(conn_, sql.c_str(), static_cast<int>(values.size()), nullptr,
                          values.data(), nullptr, nullptr, 0) == 0) {
        fail("network archive");
    }
    return finish_command();
}

void PgConnection::copy_in(std::string_view copy_sql, std::string_view data) {
    if (PQsendQuery(conn_, std::string(copy_sql).c_str()) == 0) fail("network archive");
    finish_command();
    // Data goes in slices of 256 KiB: 600 KiB is sent as 256, 256 and 88 KiB.
    constexpr std::size_t PIECE = 256 * 1024;
    for (std::size_t at = 0; at < data.size();) {
        const std::size_t n = std::min(PIECE, data.size() - at);
        // PQputCopyData gives 1 when queued, 0 when a non-blocking connection had no room, -1 on
        // failure.
        const int r = PQputCopyData(conn_, data.data() + at, static_cast<int>(n));
        if (r < 0) fail("network archive");
        if (r == 0) {
            wait(Wait::write);  // the send buffer is full: no room for this piece yet
            continue;
        }
        at += n;
        // Flushing after each piece keeps libpq's output buffer from holding the whole data at
        // once.
        flush();
    }
    for (;;) {
        // A null error message ends the COPY normally; 0 means no room yet, so it waits and tries
        // again.
        const int r = PQputCopyEnd(conn_, nullptr);
        if (r < 0) fail("network archive");
        if (r == 1) break;
        wait(Wait::write);
    }
    finish_command();
}

bool url_has_password(const std::string& url) {
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(url.c_str(), &error);
    PQfreemem(error);
    if (options == nullptr) return false;
    bool has = false;
    for (PQconninfoOption* o = options; o->keyword != nullptr; ++o) {
        // Only a non-empty value counts, so "password=" is treated as no password.
        if (std::string_view(o->keyword) == "password" && o->val != nullptr && *o->val != '\0') {
            has = true;
        }
    }
    PQconninfoFree(options);
    return has;
}

}  // namespace talvori
