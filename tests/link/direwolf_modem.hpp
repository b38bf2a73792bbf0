#pragma once
// Dire Wolf as a real sound modem on the loopback interface: 9600 bps G3RUH audio in on its
// standard input, AGWPE and KISS TCP servers on free ports.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "bytes.hpp"
#include "child_process.hpp"

namespace talvori::test {

class DireWolfModem {
  public:
    // Dire Wolf logs each AGWPE request as it takes it; frames heard before it has taken 'm'
    // (up to about a second after the connect) are not sent to that client.
    static constexpr const char* MONITORING_TAKEN = "Enable Reception of Monitoring Frames";

    DireWolfModem();
    ~DireWolfModem();
    DireWolfModem(const DireWolfModem&) = delete;
    DireWolfModem& operator=(const DireWolfModem&) = delete;

    // Starts Dire Wolf and waits until both of its servers listen.
    ::testing::AssertionResult start();
    int agw_port() const { return agw_port_; }
    int kiss_port() const { return kiss_port_; }

    // Waits until Dire Wolf's own output (with AGWPE debugging on) holds text count times.
    bool wait_for_log(const std::string& text, int count = 1,
                      std::chrono::milliseconds deadline = std::chrono::seconds(10));
    std::string log() const;

    // Transmits the AX.25 frames (without FCS) as 9600 bps G3RUH audio.
    bool play(const std::vector<Bytes>& frames);
    // Ends the audio input: Dire Wolf then exits and closes its clients' connections.
    std::optional<int> end_audio();

  private:
    std::string dir_;
    int agw_port_ = 0;
    int kiss_port_ = 0;
    std::unique_ptr<ChildProcess> process_;
};

}  // namespace talvori::test
