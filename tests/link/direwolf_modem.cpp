/*
 * Runs Dire Wolf as a child process from a private temporary directory, with a config that reads
 * raw audio from standard input and serves AGWPE and KISS TCP on two different picked ports. start
 * must come first: it writes the config, launches the process and blocks until both servers report
 * ready in the output. play modulates frames into samples and writes them to the child's standard
 * input, and end_audio closes that input and waits for the exit. wait_for_log and log read the
 * child's captured standard output; before a successful start they give false and an empty string.
 */
#include "direwolf_modem.hpp"

#include <arpa/inet.h>
#include <fmt/format.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "g3ruh_modulator.hpp"
#include "tcp_socket.hpp"

namespace talvori::test {
namespace {

// Dire Wolf takes server ports from 1024 to 49151 only, so the system's ephemeral ports (from
// 32768 up) do not always do: try random ones below them until one is free on every address.
int free_server_port() {
    std::mt19937 rng(std::random_device{}());
    // The range ends at 32767, just below the ephemeral range named above, and starts well above
    // the 1024 floor.
    std::uniform_int_distribution<int> pick(20000, 32767);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int port = pick(rng);
        TcpSocket probe(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_ANY);
        addr.sin_port = htons(static_cast<std::uint16_t>(port));
        // Binding INADDR_ANY succeeds only when the port is unused on every local address; after
        // 100 failed picks the function gives 0.
        if (::bind(probe.fd(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) return port;
    }
    return 0;
}

}  // namespace

DireWolfModem::DireWolfModem() {
    // mkdtemp fills in the trailing XXXXXX in place, so it needs this writable copy; on failure
    // dir_ stays empty and start reports that.
    std::string pattern = (std::filesystem::temp_directory_path() / "talvori-direwolf-XXXXXX");
    if (::mkdtemp(pattern.data()) != nullptr) dir_ = pattern;
}

DireWolfModem::~DireWolfModem() {
    // The child is released before its config directory is removed.
    process_.reset();
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
}

::testing::AssertionResult DireWolfModem::start() {
    if (dir_.empty()) return ::testing::AssertionFailure() << "no temporary directory";
    agw_port_ = free_server_port();
    // Each free_server_port call probes on its own and can return the same number twice, so the
    // loop picks again until the two ports differ.
    do {
        kiss_port_ = free_server_port();
    } while (kiss_port_ == agw_port_);
    const std::string config = dir_ + "/direwolf.conf";
    // The temporary ofstream is flushed and closed at the end of this statement, before Dire Wolf
    // is started and reads the file.
    std::ofstream(config) << fmt::format(
        "ADEVICE stdin null\nARATE {}\nCHANNEL 0\nMODEM {}\nAGWPORT {}\nKISSPORT {}\n",
        G3RUH_SAMPLE_RATE, G3RUH_BAUD, agw_port_, kiss_port_);
    try {
        // -t 0: no colours; -d a: log every AGWPE packet, so a test can see its requests taken.
        process_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{DIREWOLF_EXECUTABLE, "-c", config, "-r",
                                     std::to_string(G3RUH_SAMPLE_RATE), "-B",
                                     std::to_string(G3RUH_BAUD), "-t", "0", "-d", "a", "-"},
            true);
    } catch (const std::exception& e) {
        return ::testing::AssertionFailure() << e.what();
    }
    const std::string agw_ready =
        fmt::format("Ready to accept AGW client application 0 on port {}", agw_port_);
    const std::string kiss_ready =
        fmt::format("Ready to accept KISS TCP client application 0 on port {}", kiss_port_);
    // Each line must appear once within wait_for_log's default 10 seconds; the failure message
    // adds both standard output and standard error.
    if (!wait_for_log(agw_ready) || !wait_for_log(kiss_ready)) {
        return ::testing::AssertionFailure() << "Dire Wolf's servers did not start:\n"
                                             << log() << process_->err();
    }
    return ::testing::AssertionSuccess();
}

bool DireWolfModem::wait_for_log(const std::string& text, int count,
                                 std::chrono::milliseconds deadline) {
    return process_ && process_->wait_for_output(text, count, deadline);
}

std::string DireWolfModem::log() const {
    return process_ ? process_->out() : std::string{};
}

bool DireWolfModem::play(const std::vector<Bytes>& frames) {
    // Raw signed 16-bit little-endian mono samples.
    Bytes audio;
    // Each sample goes out low byte first: -2, which is 0xFFFE, is pushed as 0xFE then 0xFF.
    for (const std::int16_t s : modulate_g3ruh(frames)) {
        const auto u = static_cast<std::uint16_t>(s);
        audio.push_back(static_cast<std::uint8_t>(u & 0xFF));
        audio.push_back(static_cast<std::uint8_t>(u >> 8));
    }
    // False before a successful start.
    return process_ && process_->write_stdin(audio);
}

std::optional<int> DireWolfModem::end_audio() {
    // nullopt when no process was started.
    if (!process_) return std::nullopt;
    process_->close_stdin();
    return process_->wait_exit();
}

}  // namespace talvori::test
