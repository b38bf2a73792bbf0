/*
 * Runs a pulseaudio process of its own with a null sink and a unix socket in a temporary
 * directory. Before starting it, this process's environment is pointed at that directory, so the
 * server and every client started later inherit it. The constructor polls the socket until a
 * connect succeeds. stop signals the server, keeps its standard error as the log and drops the
 * child, and the saved variables are put back on destruction or after a failed start.
 */
#include "pulse_server.hpp"

#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

#include "poll_until.hpp"

namespace talvori::test {
namespace {

std::string find_in_path(const std::string& name) {
    const char* path = ::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        // Splits PATH at each colon; with start <= size the part after a trailing colon is tried
        // too. For "/a:/b" it tries /a, then /b, then stops at start 6.
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::filesystem::path candidate =
            std::filesystem::path(dirs.substr(start, end - start)) / name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
        start = end + 1;
    }
    return {};
}

bool accepts_connections(const std::filesystem::path& socket_path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address is zeroed, so copying at most one byte less than sun_path leaves it terminated.
    std::strncpy(address.sun_path, socket_path.c_str(), sizeof address.sun_path - 1);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

std::string PulseServer::program() {
    return find_in_path("pulseaudio");
}

PulseServer::PulseServer(const std::string& sink, int rate) {
    const std::filesystem::path socket_path = dir_.path() / "native";
    std::filesystem::create_directory(dir_.path() / "runtime");
    // The server and every client (libpulse here, paplay and pactl) find the server by
    // PULSE_SERVER, and keep their cookie and configuration in this directory, not the user's.
    const std::vector<std::pair<std::string, std::string>> environment = {
        {"PULSE_SERVER", "unix:" + socket_path.string()},
        {"PULSE_RUNTIME_PATH", (dir_.path() / "runtime").string()},
        {"XDG_RUNTIME_DIR", (dir_.path() / "runtime").string()},
        {"HOME", dir_.path().string()},
    };
    for (const auto& [name, value] : environment) {
        const char* old = ::getenv(name.c_str());
        // Each old value, or its absence, is saved before being overwritten, so
        // restore_environment can set or unset it again.
        saved_environment_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        ::setenv(name.c_str(), value.c_str(), 1);
    }
    // As root in a container: not a system-wide daemon, no autoexit, no default.pa (-n), only
    // the null sink and the socket, which takes clients without a cookie.
    server_ = std::make_unique<ChildProcess>(std::vector<std::string>{
        program(), "--system=false", "--daemonize=no", "--exit-idle-time=-1", "-n",
        "--use-pid-file=false", "--disallow-exit", "--log-target=stderr",
        "--load=module-null-sink sink_name=" + sink + " rate=" + std::to_string(rate) +
            " channels=1",
        "--load=module-native-protocol-unix auth-anonymous=1 socket=" + socket_path.string()});
    // A throw from the constructor skips the destructor, so this path cleans up itself; stopping
    // first moves the server's standard error into log_, which the message reads.
    if (!poll_until([&] { return accepts_connections(socket_path); }, std::chrono::seconds(10))) {
        stop();
        restore_environment();
        throw std::runtime_error("pulseaudio did not start: " + log());
    }
}

void PulseServer::stop() {
    if (!server_) return;
    server_->send_signal(SIGTERM);
    // wait_exit gives up after its default ten seconds; resetting the pointer then runs
    // ChildProcess's destructor, which kills the child if it still runs, reaps it and joins its
    // readers.
    if (!server_->wait_exit()) server_->send_signal(SIGKILL);  // and the destructor reaps it
    log_ = server_->err();
    server_.reset();
}

PulseServer::~PulseServer() {
    stop();
    restore_environment();
}

void PulseServer::restore_environment() {
    for (const auto& [name, value] : saved_environment_) {
        if (value) {
            ::setenv(name.c_str(), value->c_str(), 1);
        } else {
            ::unsetenv(name.c_str());
        }
    }
}

ProcessResult PulseServer::pactl(const std::vector<std::string>& args) const {
    // The server is named on the command line instead of being taken from PULSE_SERVER.
    std::vector<std::string> argv = {"--server=unix:" + (dir_.path() / "native").string()};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_process(find_in_path("pactl"), argv);
}

}  // namespace talvori::test
