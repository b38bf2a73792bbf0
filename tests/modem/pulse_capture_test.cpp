// Live capture through a real audio server that the test starts: the project's modulator's audio
// played into a null sink with paplay, captured from the sink's monitor and demodulated, comes
// back byte for byte; a device that goes away mid-capture ends the read with one line.
#include "pulse_capture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>

#include "audio_devices.hpp"
#include "g3ruh_modulator.hpp"
#include "modem_fixture.hpp"
#include "pulse_server.hpp"
#include "wav_file.hpp"

namespace talvori::test {
namespace {

constexpr int RATE = 48000;

class PulseCaptureTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (PulseServer::program().empty()) {
            GTEST_SKIP() << "the pulseaudio program is not installed (Debian: pulseaudio)";
        }
        server_ = std::make_unique<PulseServer>("tl1", RATE);
    }
    std::unique_ptr<PulseServer> server_;
};

TEST_F(PulseCaptureTest, ListsTheSinkMonitorAsACaptureDevice) {
    const std::vector<AudioDevice> devices = list_audio_devices();
    const auto monitor = std::find_if(devices.begin(), devices.end(),
                                      [](const AudioDevice& d) { return d.name == "tl1.monitor"; });
    ASSERT_NE(monitor, devices.end()) << server_->log();
    EXPECT_TRUE(monitor->monitor);
    EXPECT_EQ(monitor->default_rate, RATE);
    EXPECT_FALSE(monitor->description.empty());
}

TEST_F(PulseCaptureTest, PlayedFramesComeBackByteForByte) {
    std::vector<Bytes> frames = reference_frames();
    frames.resize(6);
    const auto wav = server_->directory() / "beacons.wav";
    ASSERT_TRUE(tools::write_audio_file(wav, modulate_g3ruh(frames, {double(RATE)}), RATE));

    PulseCapture capture("tl1.monitor", RATE);
    ChildProcess player({"paplay", "--device=tl1", wav.string()});
    // Capture until every frame is back; the audio lasts about a second.
    G3ruhDemodulator demod(capture.sample_rate());
    std::vector<DemodulatedFrame> found;
    std::vector<float> block(RATE / 20);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (found.size() < frames.size() && std::chrono::steady_clock::now() < deadline) {
        demod.process(std::span<const float>(block).first(capture.read(block)), found);
    }
    EXPECT_EQ(frames_of(found), frames);
    ASSERT_TRUE(player.wait_exit());
}

TEST_F(PulseCaptureTest, ADeviceThatGoesAwayEndsTheReadWithOneLine) {
    auto capture = std::make_unique<PulseCapture>("tl1.monitor", RATE);
    std::vector<float> block(RATE / 50);
    ASSERT_EQ(capture->read(block), block.size());
    // The reads go on in a thread so that a read that never ends fails the test, not hangs it.
    auto reading = std::async(std::launch::async, [&]() -> std::string {
        try {
            for (;;) capture->read(block);
        } catch (const AudioError& e) {
            return e.what();
        }
    });
    const ProcessResult unload = server_->pactl({"unload-module", "module-null-sink"});
    ASSERT_EQ(unload.status, 0) << unload.err;
    if (reading.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        server_->stop();  // a stopped server ends the read
        FAIL() << "the read went on after the device was removed";
    }
    const std::string error = reading.get();
    EXPECT_NE(error.find("tl1.monitor"), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
}

TEST_F(PulseCaptureTest, AMissingDeviceOrServerIsOneLine) {
    try {
        PulseCapture capture("no_such_source", RATE);
        FAIL() << "opened a device that does not exist";
    } catch (const AudioError& e) {
        EXPECT_NE(std::string(e.what()).find("no_such_source"), std::string::npos) << e.what();
    }
    server_->stop();
    EXPECT_THROW(list_audio_devices(), AudioError);
    EXPECT_THROW(PulseCapture("tl1.monitor", RATE), AudioError);
}

}  // namespace
}  // namespace talvori::test
