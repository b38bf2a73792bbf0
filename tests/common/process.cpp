/*
 * Runs a program in a forked child with standard output and error on two pipes. The parent drains
 * both pipes with poll until each reaches end of file, then reaps the child and reports how it
 * ended. Reading both pipes together keeps a child that fills one pipe from stalling while the
 * parent waits on the other.
 */
#include "process.hpp"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>

namespace talvori::test {

ProcessResult run_process(const std::string& path, const std::vector<std::string>& args) {
    int out_pipe[2], err_pipe[2];
    // If a pipe cannot be made, the default result comes back with status -1.
    if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out_pipe[1], STDOUT_FILENO);
        dup2(err_pipe[1], STDERR_FILENO);
        close(out_pipe[0]);
        close(err_pipe[0]);
        std::vector<char*> argv{const_cast<char*>(path.c_str())};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(path.c_str(), argv.data());
        // Reached only if execv fails; the caller sees status 127.
        _exit(127);
    }
    // The parent must close its write ends; otherwise read never sees end of file and the loop
    // never ends.
    close(out_pipe[1]);
    close(err_pipe[1]);
    ProcessResult r;
    std::array<pollfd, 2> fds{{{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}}};
    std::array<std::string*, 2> sinks{&r.out, &r.err};
    int open_fds = 2;
    while (open_fds > 0) {
        if (poll(fds.data(), fds.size(), -1) < 0) break;
        for (std::size_t i = 0; i < fds.size(); ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buf[4096];
            const ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                sinks[i]->append(buf, static_cast<std::size_t>(n));
            } else {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open_fds;
            }
        }
    }
    int st = 0;
    waitpid(pid, &st, 0);
    // A child ended by a signal reports 128 plus the signal number: SIGKILL (9) gives 137.
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    return r;
}

}  // namespace talvori::test
