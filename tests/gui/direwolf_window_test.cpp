// End to end: the window connects to Dire Wolf serving AGWPE and KISS TCP on the loopback
// interface, and the beacons that Dire Wolf demodulates from 9600 bps G3RUH audio show in the
// window.
#include <QComboBox>

#include "beacon_builder.hpp"
#include "direwolf_modem.hpp"
#include "feed_fixture.hpp"
#include "telemetry_plot_view.hpp"

namespace talvori {
namespace {

Bytes beacon(std::uint8_t id, std::uint16_t battery_mv, std::uint32_t uptime_sec) {
    tools::BeaconValues v;
    v.beacon_id = id;
    v.rssi = 97;
    v.cmd_heard = 4;
    v.bootcount = 2;
    v.battery_mv = battery_mv;
    v.uptime_sec = uptime_sec;
    for (int s = 0; s < 9; ++s) {
        SensorSample& x = v.samples[static_cast<std::size_t>(s)];
        x.sample_num = s + 1;
        x.time_sec = uptime_sec - static_cast<std::uint32_t>(8 - s);
        x.gss_a = static_cast<std::uint16_t>(1000 + 10 * s + id);
        x.ess_x = static_cast<std::uint8_t>(120 + s);
    }
    return tools::ax25_ui_frame("CQ", "QT7KNX", tools::beacon_payload(v));
}

// Dire Wolf's line when a KISS TCP client has connected: frames heard from then on reach it.
const std::string KISS_CLIENT_ATTACHED = "Attached to KISS TCP client application";

// A Dire Wolf modem that has started, or the test ends.
class DireWolfWindowTest : public FeedTest, public ::testing::WithParamInterface<bool> {};

TEST_P(DireWolfWindowTest, BeaconsHeardByDireWolfReachTheWindow) {
    const bool kiss = GetParam();
    test::DireWolfModem modem;
    ASSERT_TRUE(modem.start());
    write_settings(modem.agw_port(), false);
    open_window();
    if (kiss) {
        find<QComboBox>("opt_connection_type")->setCurrentIndex(1);
        find<QLineEdit>("entry_kiss_port")->setText(QString::number(modem.kiss_port()));
    }
    EXPECT_EQ(caption(find<QPushButton>("btn_quick_connect")),
              kiss ? "Connect KISS" : "Connect AGWPE");
    press();
    const QString at =
        QStringLiteral("127.0.0.1:%1").arg(kiss ? modem.kiss_port() : modem.agw_port());
    ASSERT_TRUE(
        wait_for([&] { return badge_shows(CONNECTED, "en", at, kiss ? "KISS" : "AGWPE"); }));
    if (kiss) {
        ASSERT_TRUE(modem.wait_for_log(KISS_CLIENT_ATTACHED)) << modem.log();
        EXPECT_EQ(last_log_line(), "[06:10:50] [+] Connected successfully to KISS (" + at + ")!");
    } else {
        ASSERT_TRUE(modem.wait_for_log(test::DireWolfModem::MONITORING_TAKEN)) << modem.log();
        EXPECT_TRUE(wait_for(
            [&] { return last_log_line().startsWith("[AGWPE] Available radio ports: "); }));
    }

    const std::vector<Bytes> pass = {beacon(41, 7410, 3600), beacon(42, 7425, 3660),
                                     beacon(43, 7433, 3720)};
    ASSERT_TRUE(modem.play(pass));
    ASSERT_TRUE(wait_for([&] { return window->received_frames_count == 3; }, 20000))
        << window->received_frames_count << "\n"
        << modem.log();
    EXPECT_EQ(shown_text("pkt_counter_lbl"), "Packets: 3");
    // The dashboard shows the last beacon, the plot has a point for each.
    EXPECT_EQ(shown_text("card_bat_val"), "7.433 V");
    EXPECT_EQ(shown_text("card_mode_sub"), "Beacon #43 | TL1.0");
    EXPECT_EQ(shown_text("card_uptime_sub"), "3.720 seconds");
    std::vector<int> plotted;
    for (const PlotPoint& p : window->findChild<TelemetryMultiPlotView*>()->points())
        plotted.push_back(p.beacon_id);
    EXPECT_EQ(plotted, (std::vector<int>{41, 42, 43}));
    EXPECT_EQ(log_text().count(kiss ? "Origin: KISS-TCP" : "Origin: AGWPE-RAW:P0"), 3);
}

INSTANTIATE_TEST_SUITE_P(AgwpeAndKiss, DireWolfWindowTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) {
                             return p.param ? "Kiss" : "Agwpe";
                         });

}  // namespace
}  // namespace talvori
