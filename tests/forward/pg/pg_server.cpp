#include "pg_server.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace talvori::test {
namespace {

const std::filesystem::path PG_BIN = "/usr/lib/postgresql/15/bin";

// The account the server runs as: ourselves, or "postgres" when we are root.
struct Account {
    uid_t uid;
    gid_t gid;
};

Account server_account() {
    if (::geteuid() != 0) return {::geteuid(), ::getegid()};
    const passwd* pw = ::getpwnam("postgres");
    if (pw == nullptr) throw std::runtime_error("running as root and no 'postgres' user");
    return {pw->pw_uid, pw->pw_gid};
}

// Starts argv as a child under account, output appended to log; returns its process id.
pid_t spawn(const std::vector<std::string>& argv, const Account& account,
            const std::filesystem::path& log) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const std::string log_path = log.string();
    const bool switch_user = ::geteuid() != account.uid;
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        // Only async-signal-safe calls between fork and exec.
        const int fd = ::open(log_path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (fd >= 0) {
            ::dup2(fd, 1);
            ::dup2(fd, 2);
        }
        ::setsid();  // a test's Ctrl-C reaches the test, and the test stops the server itself
        if (switch_user && (::setgroups(0, nullptr) != 0 || ::setgid(account.gid) != 0 ||
                            ::setuid(account.uid) != 0)) {
            ::_exit(126);
        }
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    return pid;
}

int wait_exit(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

int free_loopback_port() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        throw std::runtime_error("no free loopback port");
    }
    ::close(fd);
    return ntohs(a.sin_port);
}

std::string read_log(const std::filesystem::path& log) {
    std::FILE* f = std::fopen(log.c_str(), "r");
    if (f == nullptr) return {};
    std::string text;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
    std::fclose(f);
    return text;
}

void exec_on(const std::string& url, const std::string& sql) {
    std::unique_ptr<PGconn, decltype(&PQfinish)> c(PQconnectdb(url.c_str()), &PQfinish);
    if (PQstatus(c.get()) != CONNECTION_OK) throw std::runtime_error(PQerrorMessage(c.get()));
    std::unique_ptr<PGresult, decltype(&PQclear)> r(PQexec(c.get(), sql.c_str()), &PQclear);
    if (PQresultStatus(r.get()) != PGRES_COMMAND_OK) {
        throw std::runtime_error(PQresultErrorMessage(r.get()));
    }
}

}  // namespace

PgServer::PgServer() {
    char pattern[] = "/tmp/talvori_pg_XXXXXX";
    if (::mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
    dir_ = pattern;
    const Account account = server_account();
    if (::chown(dir_.c_str(), account.uid, account.gid) != 0) {
        throw std::runtime_error("cannot give the temporary directory to the server's user");
    }
    const int status = wait_exit(
        spawn({(PG_BIN / "initdb").string(), "--pgdata", dir_ / "data", "--username", "postgres",
               "--auth", "trust", "--encoding", "UTF8", "--locale", "C", "--no-sync"},
              account, dir_ / "initdb.log"));
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error("initdb failed: " + read_log(dir_ / "initdb.log"));
    }
    port_ = free_loopback_port();
    start();
}

PgServer::~PgServer() {
    stop();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

void PgServer::start() {
    pid_ =
        spawn({(PG_BIN / "postgres").string(), "-D", dir_ / "data", "-p", std::to_string(port_),
               "-k", dir_.string(), "-c", "listen_addresses=127.0.0.1", "-c", "fsync=off", "-c",
               "synchronous_commit=off", "-c", "full_page_writes=off", "-c", "max_connections=50"},
              server_account(), dir_ / "server.log");
    const std::string probe = url("postgres") + "?connect_timeout=1";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (PQping(probe.c_str()) != PQPING_OK) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            throw std::runtime_error("the server ended at start: " + read_log(dir_ / "server.log"));
        }
        if (std::chrono::steady_clock::now() > deadline) {
            throw std::runtime_error("the server did not accept connections within 30 s");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // polling a condition
    }
}

void PgServer::stop() {
    if (pid_ < 0) return;
    ::kill(pid_, SIGINT);  // fast shutdown: running transactions are rolled back
    wait_exit(pid_);
    pid_ = -1;
}

std::string PgServer::url(const std::string& database) const {
    return "postgresql://postgres@127.0.0.1:" + std::to_string(port_) + "/" + database;
}

std::string PgServer::create_database(const std::string& name) {
    exec_on(url("postgres"), "CREATE DATABASE \"" + name + "\"");
    return url(name);
}

}  // namespace talvori::test
