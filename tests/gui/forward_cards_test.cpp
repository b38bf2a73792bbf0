// The settings page's SatNOGS DB and network archive cards: they show the settings, save what
// they hold in place, and show the forwarder's and the sync's state in the window's language.
#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>

#include "settings_page.hpp"
#include "window_fixture.hpp"

namespace talvori {
namespace {

// The config mixes values the cards show with a station_lon that is not a number and a theme key
// that the cards do not own.
class ForwardCardsTest : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        // The unparsable "odd" shows as an empty entry. Because the typed "east" also fails to
        // parse, the file's raw value survives the save. theme must stay the file's last key,
        // showing the save edits the file in place.
        write_config(R"({"norad_id": 99999, "station_callsign": "PY2XYZ", "station_lat": -23.5,
                         "station_lon": "odd", "network_archive_url": "postgresql://db/net",
                         "theme": "dark"})");
        open_window();
        page = find<SettingsPage>("tab_settings");
    }

    QString entry(const char* name) const { return find<QLineEdit>(name)->text(); }
    void type(const char* name, const char* text) const { find<QLineEdit>(name)->setText(text); }

    SettingsPage* page = nullptr;
};

TEST_F(ForwardCardsTest, CardsShowTheSettingsAndSaveThemInPlace) {
    EXPECT_EQ(entry("entry_norad"), "99999");
    EXPECT_EQ(entry("entry_callsign"), "PY2XYZ");
    EXPECT_EQ(entry("entry_lat"), "-23.5");
    EXPECT_EQ(entry("entry_lon"), "");
    // The file has no sids_url, so the entry shows the default URL.
    EXPECT_EQ(entry("entry_sids_url"), qs(DEFAULT_SIDS_URL));
    EXPECT_EQ(entry("entry_netsync_url"), "postgresql://db/net");
    EXPECT_FALSE(find<QAbstractButton>("sids_switch")->isChecked());
    EXPECT_FALSE(find<QAbstractButton>("netsync_switch")->isChecked());

    find<QAbstractButton>("sids_switch")->click();
    find<QAbstractButton>("netsync_switch")->click();
    // Spaces around the typed NORAD id and callsign are trimmed in what is saved.
    type("entry_norad", " 61234 ");
    type("entry_callsign", " PY2ABC ");
    type("entry_lat", "49.73145");
    type("entry_lon", "east");  // not a number: the file's value stays
    type("entry_sids_url", "http://127.0.0.1:9/api/telemetry/");
    // saved_settings() and saved_text() below reread the file this writes.
    ASSERT_TRUE(page->_save_config_quiet());

    const Settings saved = saved_settings();
    EXPECT_TRUE(config_truth(saved.sids_enabled));
    EXPECT_TRUE(config_truth(saved.network_sync_enabled));
    EXPECT_EQ(saved.norad_id, Setting<long long>(61234LL));
    EXPECT_EQ(saved.station_callsign, Setting<std::string>("PY2ABC"));
    EXPECT_EQ(saved.station_lat, Setting<double>(49.73145));
    EXPECT_EQ(saved.station_lon, Setting<double>(JsonText("\"odd\"")));
    EXPECT_EQ(saved.sids_url, Setting<std::string>("http://127.0.0.1:9/api/telemetry/"));
    EXPECT_TRUE(saved_text().endsWith("\"theme\": \"dark\"\n}")) << saved_text().toStdString();
}

TEST_F(ForwardCardsTest, StateLinesFollowTheLanguage) {
    ForwardCards& cards = *page->forward;
    // Nothing has been shown yet and the switch is off, so the line reads "Off".
    EXPECT_EQ(cards.lbl_sids_status->text(), "Off");
    SidsStatus status{.running = true,
                      .counts = {.pending = 2, .sent = 5, .failed = 1},
                      .last_error = "HTTP 400: bad frame"};
    // The counts are joined by bullets, and the last error goes on a second line.
    cards.show_sids_status(status);
    PgStatus state;
    state.running = true;
    state.last_sync_ms = 1'788'703'402'000;
    state.pending = 7;
    cards.show_network_state(state);
    EXPECT_EQ(cards.lbl_sids_status->text(),
              "Sent: 5  •  Pending: 2  •  Failed: 1\nLast error: HTTP 400: bad frame");
    EXPECT_EQ(cards.lbl_netsync_status->text(),
              "Last sync: 2026-09-06 14:03:22 UTC  •  Pending: 7");

    // No show_* call follows: the labels are rebuilt in Portuguese from the statuses already
    // shown.
    window->_apply_language("pt");
    EXPECT_EQ(cards.lbl_sids_card->text(), "📤 SatNOGS DB");
    EXPECT_EQ(cards.lbl_sids_status->text(),
              "Enviados: 5  •  Pendentes: 2  •  Com falha: 1\nÚltimo erro: HTTP 400: bad frame");
    EXPECT_EQ(cards.lbl_netsync_card->text(), "🌍 Arquivo em rede");
}

}  // namespace
}  // namespace talvori
