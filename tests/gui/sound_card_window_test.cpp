// End to end: the window listens to a sound card of a real audio server that the test starts (a
// null sink's monitor), beacons played into the sink with paplay reach the dashboard and the
// signal page, and a device that goes away gives one line and the reconnecting badge.
#include <QComboBox>
#include <QLabel>

#include "beacon_builder.hpp"
#include "feed_fixture.hpp"
#include "g3ruh_modulator.hpp"
#include "pulse_server.hpp"
#include "sound_card_row.hpp"
#include "wav_file.hpp"

namespace talvori {
namespace {

// Rate of both the test server and the modulated WAV; the same value is expected back in the saved
// audio_rate.
constexpr int RATE = 48000;

// Three beacons that differ in bootcount, battery and uptime; the last one's 7403 mV is what the
// dashboard later shows as 7.403 V.
std::vector<Bytes> beacons() {
    std::vector<Bytes> frames;
    for (std::uint16_t boot = 1; boot <= 3; ++boot) {
        frames.push_back(
            tools::ax25_ui_frame("CQ", "TLV1",
                                 tools::beacon_payload({.bootcount = boot,
                                                        .battery_mv = std::uint16_t(7400 + boot),
                                                        .uptime_sec = 60u * boot})));
    }
    return frames;
}

class SoundCardWindowTest : public FeedTest {
  protected:
    void SetUp() override {
        FeedTest::SetUp();
        // Without the program there is no server to start, so the tests are skipped, not failed.
        if (test::PulseServer::program().empty()) {
            GTEST_SKIP() << "the pulseaudio program is not installed (Debian: pulseaudio)";
        }
        // The server's null sink is named tl1; its monitor, tl1.monitor, is the capture device the
        // window listens to.
        server = std::make_unique<test::PulseServer>("tl1", RATE);
    }
    // Chooses the sound card on the settings page and waits for the server's device list.
    void choose_sound_card() {
        // Index 2 of the connection menu is the sound card.
        find<QComboBox>("opt_connection_type")->setCurrentIndex(2);
        // listing turns false once the device query ends, whether or not a server answered.
        ASSERT_TRUE(wait_for([&] { return !window->findChild<SoundCardRow*>()->listing(); }));
    }
    std::unique_ptr<test::PulseServer> server;
};

TEST_F(SoundCardWindowTest, TheMenuListsTheServersDevicesOrSaysNoServerAnswered) {
    write_settings(8000, true);
    open_window();
    choose_sound_card();
    auto* devices = find<QComboBox>("opt_audio_device");
    EXPECT_NE(devices->findText("tl1.monitor"), -1);
    // An empty device text stands for the server's default source.
    EXPECT_EQ(devices->currentText(), "") << "the default source until one is chosen";
    EXPECT_TRUE(find<QLabel>("lbl_audio_hint")->isHidden());
    EXPECT_EQ(caption(find<QPushButton>("btn_quick_connect")), "Connect Sound card");

    // With the server stopped, the refresh gets no answer: the typed device stays and the hint
    // shows.
    server->stop();
    devices->setEditText("usb.capture");
    find<QPushButton>("btn_audio_refresh")->click();
    ASSERT_TRUE(wait_for([&] { return !window->findChild<SoundCardRow*>()->listing(); }));
    EXPECT_EQ(devices->currentText(), "usb.capture");
    EXPECT_FALSE(find<QLabel>("lbl_audio_hint")->isHidden());
    EXPECT_EQ(shown_text("lbl_audio_hint"), "No audio server answered.");
}

TEST_F(SoundCardWindowTest, BeaconsPlayedIntoTheSinkReachTheWindowUntilTheDeviceGoesAway) {
    const std::vector<Bytes> frames = beacons();
    const auto wav = server->directory() / "beacons.wav";
    ASSERT_TRUE(tools::write_audio_file(wav, modulate_g3ruh(frames, {double(RATE)}), RATE));
    write_settings(8000, true);
    open_window().show();  // the signal page draws only while it shows
    choose_sound_card();
    find<QComboBox>("opt_audio_device")->setEditText("tl1.monitor");
    press();
    // Both the badge text and its colours must match before the connection counts as made.
    ASSERT_TRUE(wait_for([&] {
        return find<QLabel>("status_badge")->text() == "● CONNECTED [AUDIO:tl1.monitor]" &&
               badge_colours_are(CONNECTED);
    })) << find<QLabel>("status_badge")->text().toStdString()
        << server->log();
    EXPECT_TRUE(log_text().contains("] [+] Connected successfully to AUDIO:tl1.monitor!"));
    // Connecting stores the sound card choice, device and rate in the settings file.
    const Settings saved = load_app_config(config_path().toStdString());
    EXPECT_EQ(config_text(saved.connection_type), "audio");
    EXPECT_EQ(config_text(saved.audio_device), "tl1.monitor");
    EXPECT_EQ(config_text(saved.audio_rate), "48000");

    // Played into the sink tl1, whose monitor feeds the window.
    const test::ProcessResult played =
        test::run_process("/usr/bin/paplay", {"--device=tl1", wav.string()});
    ASSERT_EQ(played.status, 0) << played.err;
    // A long timeout, since the audio plays out at its own pace before all three frames are
    // decoded.
    ASSERT_TRUE(wait_for([&] { return window->received_frames_count == 3; }, 20000))
        << window->received_frames_count;
    EXPECT_EQ(shown_text("card_bat_val"), "7.403 V");
    EXPECT_TRUE(shown_text("reception_bar").contains("Origin: AUDIO:tl1.monitor"))
        << shown_text("reception_bar").toStdString();
    find<QPushButton>("btn_nav_tab_signal")->click();
    EXPECT_TRUE(wait_for([&] {
        return shown_text("lbl_signal_counters").startsWith("Frames: 3   •");
    })) << shown_text("lbl_signal_counters").toStdString();

    // Unloading the null sink takes the monitor away mid-stream: one error line, then the
    // reconnecting badge and a retry every 5 seconds.
    const test::ProcessResult unload = server->pactl({"unload-module", "module-null-sink"});
    ASSERT_EQ(unload.status, 0) << unload.err;
    ASSERT_TRUE(wait_for([&] { return badge_shows(RECONNECTING); }));
    EXPECT_EQ(log_text().count("[-] Audio error: "), 1) << log_text().toStdString();
    EXPECT_TRUE(wait_for([&] {
        return last_log_line().endsWith("[*] Opening AUDIO:tl1.monitor again in 5 seconds...");
    }));
    // Pressing again while reconnecting stops the retries and leaves the badge disconnected.
    press();
    EXPECT_TRUE(wait_for([&] { return badge_shows(DISCONNECTED); }));
}

}  // namespace
}  // namespace talvori
