/*
 * Starts a program with posix_spawnp and captures its standard output and error through two pipes.
 * Each pipe has its own thread that drains it into a string under one mutex, waking a condition
 * variable so wait_for_output can block until text appears. Exit is found by polling waitpid
 * without blocking, and the status is kept once seen. The destructor closes standard input, then
 * kills and reaps a child still running, then joins the readers.
 */
#include "child_process.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <stdexcept>
#include <utility>

#include "poll_until.hpp"

// Children get this process's environment as it is at each start, so variables set with setenv
// beforehand reach them.
extern char** environ;

namespace talvori::test {
namespace {

struct Pipe {
    int read = -1, write = -1;
    Pipe() {
        int fds[2];
        // O_CLOEXEC keeps these ends out of other programs; the dup2 copies on 0, 1 and 2 lack the
        // flag, so only they survive the exec.
        if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
        read = fds[0];
        write = fds[1];
    }
};

std::size_t count_of(const std::string& hay, const std::string& needle) {
    std::size_t n = 0;
    // Searching again from at + 1 counts overlapping matches: "aa" occurs twice in "aaa".
    for (auto at = hay.find(needle); at != std::string::npos; at = hay.find(needle, at + 1)) ++n;
    return n;
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, bool with_stdin) {
    // A child that stops reading must not kill the test with SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    Pipe out, err;
    std::optional<Pipe> in;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (with_stdin) {
        in.emplace();
        posix_spawn_file_actions_adddup2(&actions, in->read, STDIN_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    }
    posix_spawn_file_actions_adddup2(&actions, out.write, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err.write, STDERR_FILENO);
    std::vector<char*> args;
    // posix_spawnp wants non-const pointers in a null-terminated array; the strings stay in argv
    // for the whole call.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const int rc = posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), environ);
    // The parent closes its copies of the write ends next, so the readers see end of file once the
    // child exits; with them open, drain would never return.
    posix_spawn_file_actions_destroy(&actions);
    ::close(out.write);
    ::close(err.write);
    if (in) {
        ::close(in->read);
        // Only the write end stays with us; close_stdin gives the child end of file.
        stdin_fd_ = in->write;
    }
    out_reader_ = std::thread([this, fd = out.read] { drain(fd, out_); });
    err_reader_ = std::thread([this, fd = err.read] { drain(fd, err_); });
    if (rc != 0) {
        pid_ = -1;
        throw std::runtime_error("cannot start " + argv[0]);
    }
}

ChildProcess::~ChildProcess() {
    close_stdin();
    if (pid_ > 0 && !status_) {
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    finish_output();
}

void ChildProcess::finish_output() {
    if (out_reader_.joinable()) out_reader_.join();
    if (err_reader_.joinable()) err_reader_.join();
}

void ChildProcess::drain(int fd, std::string& into) {
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        // A read interrupted by a signal is retried; 0 is end of file, and any other error also
        // ends this thread, which owns fd and closes it.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        {
            std::lock_guard lock(mutex_);
            into.append(buf, static_cast<std::size_t>(n));
        }
        changed_.notify_all();
    }
    ::close(fd);
}

bool ChildProcess::wait_for_output(const std::string& text, int count,
                                   std::chrono::milliseconds deadline) {
    std::unique_lock lock(mutex_);
    // drain notifies after each append and the predicate runs under the mutex, so text arriving in
    // any chunk is seen; only standard output is searched.
    return changed_.wait_for(
        lock, deadline, [&] { return count_of(out_, text) >= static_cast<std::size_t>(count); });
}

std::string ChildProcess::out() const {
    std::lock_guard lock(mutex_);
    return out_;
}

std::string ChildProcess::err() const {
    std::lock_guard lock(mutex_);
    return err_;
}

bool ChildProcess::write_stdin(ByteView data) {
    while (!data.empty()) {
        const ssize_t n = ::write(stdin_fd_, data.data(), data.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data = data.subspan(static_cast<std::size_t>(n));
    }
    return true;
}

void ChildProcess::close_stdin() {
    if (stdin_fd_ >= 0) ::close(std::exchange(stdin_fd_, -1));
}

void ChildProcess::send_signal(int signal) {
    // Once a status is stored the pid is reaped and may belong to another process, so nothing is
    // sent.
    if (pid_ > 0 && !status_) ::kill(pid_, signal);
}

std::optional<int> ChildProcess::wait_exit(std::chrono::milliseconds deadline) {
    poll_until(
        [&] {
            int status = 0;
            // The status is taken only once, since a second waitpid on a reaped child would fail;
            // a pid of -1 ends the wait at once with no status.
            if (pid_ > 0 && !status_ && ::waitpid(pid_, &status, WNOHANG) == pid_) status_ = status;
            return status_ || pid_ <= 0;
        },
        deadline);
    return status_;
}

ProcessResult run_process(const std::string& path, const std::vector<std::string>& args) {
    std::vector<std::string> argv{path};
    argv.insert(argv.end(), args.begin(), args.end());
    ProcessResult result;
    {
        ChildProcess child(argv);
        const std::optional<int> status = child.wait_exit(std::chrono::minutes(10));
        if (status)
            result.status = WIFEXITED(*status) ? WEXITSTATUS(*status) : 128 + WTERMSIG(*status);
        child.finish_output();
        result.out = child.out();
        result.err = child.err();
    }
    return result;
}

}  // namespace talvori::test
