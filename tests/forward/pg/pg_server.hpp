#pragma once
// A private PostgreSQL 15 server for the tests: initdb into a temporary directory, the server on a
// free loopback port with its unix socket in that directory, trust authentication, fsync off.
// Run as the "postgres" user when the tests run as root (the server refuses root). The tests and
// bench/bench_network both start theirs with it; no test framework here.
#include <sys/types.h>

#include <filesystem>
#include <string>

namespace talvori::test {

class PgServer {
  public:
    PgServer();   // initdb and start; throws std::runtime_error with the reason
    ~PgServer();  // stops the server and removes the directory
    PgServer(const PgServer&) = delete;
    PgServer& operator=(const PgServer&) = delete;

    // Starts the server again on the same port after stop(); waits until it accepts connections.
    void start();
    // Fast shutdown (SIGINT to the server's process id), waiting until the process has ended.
    void stop();

    // A new, empty database; returns its connection URL.
    std::string create_database(const std::string& name);
    std::string url(const std::string& database) const;
    int port() const { return port_; }
    pid_t pid() const { return pid_; }  // the server's main process; -1 while stopped

  private:
    std::filesystem::path dir_;
    int port_ = 0;
    pid_t pid_ = -1;
};

}  // namespace talvori::test
