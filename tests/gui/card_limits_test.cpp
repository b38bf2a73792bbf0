// The dashboard's value cards against the alarms' active limit set: a card whose value is beyond
// a limit takes the limit's colour as its border and names the limit in its sub-line, in the
// window's language; within its limits it looks as always.
#include <QFrame>
#include <fstream>

#include "frames.hpp"
#include "palette.hpp"
#include "window_fixture.hpp"

namespace talvori {
namespace {

class CardLimits : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        const QString limits = dir.filePath("limits.json");
        std::ofstream(limits.toStdString()) << R"({"active": "Nominal", "sets": {
            "Nominal": {"values": {
                "battery_mv": {"red_low": 3300, "yellow_low": 3500, "red_high": 4250},
                "rssi_dbm": {"yellow_low": -120}}},
            "Quiet": {}}})";
        write_config(
            QStringLiteral(R"({"limits_path": "%1", "auto_save": false})").arg(limits).toUtf8());
        open_window();
        ASSERT_NE(window->station().alarms(), nullptr);
    }

    static tools::BeaconValues beacon(std::uint16_t battery_mv, std::uint8_t rssi) {
        tools::BeaconValues v;
        v.beacon_id = 12;
        v.rssi = rssi;
        v.bootcount = 3;
        v.battery_mv = battery_mv;
        v.uptime_sec = 5400;
        return v;
    }

    bool bordered(const char* card, const char* colour) const {
        return find<QFrame>(card)->styleSheet().contains(QStringLiteral("solid ") + colour);
    }
};

TEST_F(CardLimits, ACardBeyondALimitTakesItsColourAndNamesIt) {
    struct Case {
        const char* name;
        const char* lang;
        std::uint16_t battery_mv;
        std::uint8_t rssi;
        const char* card;
        const char* border;
        const char* sub;
    };
    const Case cases[] = {
        {"normal", "en", 3700, 68, "card_bat", colour::SLATE_700, "3700 mV"},
        {"yellow low", "en", 3400, 68, "card_bat", colour::AMBER_400, "below yellow low 3.50 V"},
        {"red low", "en", 3200, 68, "card_bat", colour::RED_400, "below red low 3.30 V"},
        {"red high", "en", 4300, 68, "card_bat", colour::RED_400, "above red high 4.25 V"},
        {"on the limit", "en", 3500, 68, "card_bat", colour::SLATE_700, "3500 mV"},
        {"red low, Portuguese", "pt", 3200, 68, "card_bat", colour::RED_400,
         "abaixo do limite vermelho inferior 3.30 V"},
        {"RSSI yellow low, the reboots kept", "en", 3700, 125, "card_status", colour::AMBER_400,
         "Reboots: 3 | Cmds: 0 | below yellow low -120 dBm"},
        {"RSSI not measured", "en", 3700, 0, "card_status", colour::SLATE_700,
         "Reboots: 3 | Cmds: 0"},
        {"no limit (uptime)", "en", 3200, 68, "card_uptime", colour::SLATE_700, "5.400 seconds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window->_apply_language(c.lang);
        window->_handle_new_frame(beacon_frame(beacon(c.battery_mv, c.rssi)));
        EXPECT_TRUE(bordered(c.card, c.border)) << find<QFrame>(c.card)->styleSheet().toStdString();
        EXPECT_EQ(shown_text((std::string(c.card) + "_sub").c_str()), c.sub);
    }
}

// A limit named in a sub-line follows the language; the sub-lines of values within their limits
// stay as the frame left them.
TEST_F(CardLimits, TheLimitInASubLineFollowsTheLanguage) {
    window->_handle_new_frame(beacon_frame(beacon(3200, 125)));
    window->_apply_language("pt");
    window->_apply_language("pt");
    EXPECT_EQ(shown_text("card_bat_sub"), "abaixo do limite vermelho inferior 3.30 V");
    EXPECT_EQ(shown_text("card_status_sub"),
              "Reboots: 3 | Cmds: 0 | abaixo do limite amarelo inferior -120 dBm");
    EXPECT_EQ(shown_text("card_uptime_sub"), "5.400 seconds");
}

// Switching the set (or reloading the file) marks the last beacon's cards anew.
TEST_F(CardLimits, ASwitchedSetMarksTheLastBeaconAgain) {
    window->_handle_new_frame(beacon_frame(beacon(3200, 68)));
    ASSERT_TRUE(bordered("card_bat", colour::RED_400));
    ASSERT_TRUE(window->station().alarms()->switch_set("Quiet"));
    window->_show_limits();
    EXPECT_TRUE(bordered("card_bat", colour::SLATE_700));
    EXPECT_EQ(shown_text("card_bat_sub"), "3200 mV");
}

}  // namespace
}  // namespace talvori
