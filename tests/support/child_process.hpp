#pragma once
// Programs run as child processes, their standard output and error captured as they come.
#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bytes.hpp"

namespace talvori::test {

struct ProcessResult {
    int status = -1;  // exit status, or 128 + signal number; -1 when it did not end in time
    std::string out;
    std::string err;
};

// Runs path with args (no shell, standard input /dev/null) and waits for it to end.
ProcessResult run_process(const std::string& path, const std::vector<std::string>& args);

class ChildProcess {
  public:
    // Starts argv[0] (a path, or a name looked up in PATH). Standard input is a pipe of ours
    // when with_stdin, otherwise /dev/null. Throws std::runtime_error when it cannot start.
    explicit ChildProcess(const std::vector<std::string>& argv, bool with_stdin = false);
    ~ChildProcess();  // a child still running is killed
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Waits until standard output holds text count times; false after the deadline.
    bool wait_for_output(const std::string& text, int count = 1,
                         std::chrono::milliseconds deadline = std::chrono::seconds(10));
    std::string out() const;
    std::string err() const;

    // Writes to standard input; false when the child no longer reads it.
    bool write_stdin(ByteView data);
    void close_stdin();

    void send_signal(int signal);
    // The wait status once the child has ended, or nothing after the deadline.
    std::optional<int> wait_exit(std::chrono::milliseconds deadline = std::chrono::seconds(10));
    // Waits until the child's output is read to its end (after it ended).
    void finish_output();

  private:
    void drain(int fd, std::string& into);

    pid_t pid_ = -1;
    std::optional<int> status_;
    int stdin_fd_ = -1;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::string out_, err_;
    std::thread out_reader_, err_reader_;
};

}  // namespace talvori::test
