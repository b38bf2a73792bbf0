#pragma once
// A private PulseAudio server for tests: its own runtime and home directory, one null sink (whose
// monitor is a capture device playing back what the sink is given), a socket of its own. While
// it runs, this process and its children talk to it (PULSE_SERVER and the directories are set
// in the environment, and put back when it stops).
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "child_process.hpp"
#include "temp_dir.hpp"

namespace talvori::test {

class PulseServer {
  public:
    // The pulseaudio program, or empty when it is not installed.
    static std::string program();

    // Starts the server with a mono null sink named sink at rate, and waits until it takes
    // connections. Throws std::runtime_error when it does not within a few seconds.
    explicit PulseServer(const std::string& sink = "tl1", int rate = 48000);
    ~PulseServer();  // stops the server, puts the environment back

    // Stops the server and waits for it to end; clients then find no server where it was.
    void stop();
    PulseServer(const PulseServer&) = delete;
    PulseServer& operator=(const PulseServer&) = delete;

    // Runs pactl against this server.
    ProcessResult pactl(const std::vector<std::string>& args) const;
    const std::filesystem::path& directory() const { return dir_.path(); }
    // What the server wrote to its standard error.
    std::string log() const { return server_ ? server_->err() : log_; }

  private:
    void restore_environment();

    TempDir dir_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_environment_;
    std::unique_ptr<ChildProcess> server_;
    std::string log_;  // once stopped
};

}  // namespace talvori::test
