// The window's sky: the header's sky line before and during a pass, the passes page's list, plot,
// heard beacons and empty states, and the settings page's orbit card, at an injected clock over
// a known satellite and station.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <fstream>

#include "archive_writer.hpp"
#include "beacon_builder.hpp"
#include "element_sets.hpp"
#include "passes_page.hpp"
#include "sky_control.hpp"
#include "sky_plot.hpp"
#include "window_fixture.hpp"

namespace talvori {
namespace {

using namespace std::chrono;

// Catalogue number 28057 of Vallado's verification set: sun-synchronous, 14.35 rev/day, epoch
// 2006-06-26 18:52 UTC.
constexpr const char* ELEMENTS =
    "1 28057U 03049A   06177.78615833  .00000060  00000-0  35940-4 0  1836\n"
    "2 28057  98.4283 247.6961 0000884  88.1964 271.9322 14.35478080140550\n";
const SkyStation LISBON{.where = {38.7, -9.1, 50.0}};
// 2006-06-27 00:00:00 UTC.
const RxTime START = sys_days(year(2006) / 6 / 27);

QDateTime as_clock(RxTime t) {
    return QDateTime::fromMSecsSinceEpoch(t.time_since_epoch().count(), Qt::UTC);
}

class SkyWindowTest : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        elements_path = dir.filePath("elements.tle").toStdString();
        std::ofstream(elements_path) << ELEMENTS;
        archive_path = dir.filePath("archive.sqlite").toStdString();
    }

    // The settings file with the station in Lisbon and the elements file, then extra members.
    void write_sky_config(const std::string& extra = {}) const {
        write_config(QByteArray::fromStdString(
            "{\"station_lat\": 38.7, \"station_lon\": -9.1, \"station_altitude_m\": 50, "
            "\"tle_path\": \"" +
            elements_path + "\", \"archive_path\": \"" + archive_path + "\"" + extra + "}"));
    }

    // A window whose clock reads now; the sky shown at once.
    void open_at(RxTime at) {
        now = at;
        auto scripted = std::make_unique<ScriptedDialogs>();
        dialogs = scripted.get();
        window = std::make_unique<TalvoriApp>(std::move(scripted), config_path().toStdString(),
                                              [this] { return as_clock(now); });
        refresh();
    }
    void refresh() const { window->findChild<SkyControl*>()->refresh(); }
    void set_now(RxTime at) {
        now = at;
        refresh();
    }

    // The passes over Lisbon from START, as the engine finds them.
    static std::vector<orbit::Pass> passes() {
        return Sky(ELEMENTS, 0, LISBON).passes(START, START + SKY_SPAN).passes;
    }
    // The first pass from START that rises above 45 degrees.
    static orbit::Pass high_pass() {
        for (const orbit::Pass& p : passes())
            if (p.rise_seen && p.max_elevation_deg > 45) return p;
        throw std::runtime_error("no high pass");
    }

    std::string elements_path;
    std::string archive_path;
    RxTime now{};
};

TEST_F(SkyWindowTest, HeaderTellsTheNextPassThenThePassUnderWayInBothLanguages) {
    write_sky_config();
    const orbit::Pass pass = high_pass();
    open_at(pass.aos - minutes(41) - seconds(12));
    EXPECT_EQ(shown_text("lbl_header_sub"), "QT7KNX  •  436.825 MHz  •  9600 bps FSK");
    EXPECT_EQ(shown_text("lbl_header_sky"), "Next pass 11:32 UTC in 00:41:12, max 52°");
    window->_apply_language("pt");
    EXPECT_EQ(shown_text("lbl_header_sky"), "Próxima passagem 11:32 UTC em 00:41:12, máx. 52°");

    set_now(pass.tca - seconds(90));
    EXPECT_EQ(shown_text("lbl_header_sky"),
              "Em passagem: El 39°  Az 337°  Doppler +5.81 kHz  LOS em 00:08:46");
    window->_apply_language("en");
    EXPECT_EQ(shown_text("lbl_header_sky"),
              "In pass: El 39°  Az 337°  Doppler +5.81 kHz  LOS in 00:08:46");
    // After culmination the satellite moves away: the shift turns negative.
    set_now(pass.tca + seconds(90));
    EXPECT_NE(shown_text("lbl_header_sky").indexOf("Doppler -"), -1)
        << shown_text("lbl_header_sky").toStdString();
}

// Elements older than tle_max_age_days still predict; the header says how old they are.
TEST_F(SkyWindowTest, HeaderTellsStaleElementsInBothLanguages) {
    write_sky_config(", \"tle_max_age_days\": 0.5");
    open_at(high_pass().aos - minutes(41) - seconds(12));
    EXPECT_EQ(
        shown_text("lbl_header_sky"),
        "Next pass 11:32 UTC in 00:41:12, max 52°  •  ⚠️ stale elements, 1.7 days old");
    window->_apply_language("pt");
    EXPECT_EQ(shown_text("lbl_header_sky"),
              "Próxima passagem 11:32 UTC em 00:41:12, máx. 52°  •  ⚠️ elementos "
              "desatualizados, "
              "1.7 dias");
}

TEST_F(SkyWindowTest, PassesPageListsTheWeekAndDrawsTheChosenPass) {
    write_sky_config();
    open_at(START);
    window->_show_page("tab_passes");
    const auto* table = find<QTableWidget>("passes_table");
    const std::vector<orbit::Pass> expected = passes();
    ASSERT_EQ(table->rowCount(), static_cast<int>(expected.size()));
    ASSERT_GT(expected.size(), 20u);
    QStringList first;
    for (int c = 0; c < table->columnCount(); ++c) first << table->item(0, c)->text();
    // The pass under way at the start is listed whole, from its AOS before the start.
    EXPECT_EQ(first.join('|'), "2006-06-26 23:58:19|00:03:29|00:08:41|8°|227°|317°|10:22");
    EXPECT_EQ(shown_text("lbl_passes_summary"),
              QString::number(expected.size()) +
                  " passes in the next 7 days  •  station 38.7000°, -9.1000°  •  minimum "
                  "elevation 0.0°");

    // The next pass is chosen: its track runs from the AOS azimuth to the LOS azimuth.
    auto* plot = find<SkyPlot>("sky_plot");
    auto* page = find<PassesPage>("tab_passes");
    page->choose(1);
    ASSERT_GE(plot->track().size(), 10u);
    EXPECT_NEAR(plot->track().front().azimuth_deg, expected[1].aos_azimuth_deg, 0.01);
    EXPECT_NEAR(plot->track().back().azimuth_deg, expected[1].los_azimuth_deg, 0.01);
    EXPECT_NEAR(plot->track().front().elevation_deg, 0.0, 0.01);
    EXPECT_FALSE(plot->live());
    EXPECT_EQ(shown_text("lbl_passes_heard"), "");
    // A pass that has ended leaves the list at the next second it is shown.
    set_now(expected[0].los + seconds(1));
    EXPECT_EQ(table->rowCount(), static_cast<int>(expected.size()) - 1);
}

TEST_F(SkyWindowTest, HeardBeaconsOfThePassUnderWayAreDotsOnItsTrack) {
    write_sky_config();
    const orbit::Pass pass = high_pass();
    {
        ArchiveWriter writer(archive_path, "test");
        // Three beacons within the pass, one before it; each its own uptime, so each its own
        // transmission.
        std::uint32_t uptime = 1000;
        for (const RxTime t :
             {pass.aos - minutes(5), pass.aos + seconds(30), pass.tca, pass.tca + seconds(20)}) {
            tools::BeaconValues beacon;
            beacon.uptime_sec = uptime += 20;
            const Bytes frame = tools::ax25_ui_frame("CQ", "QT7KNX", tools::beacon_payload(beacon));
            writer.add(parse_talvori_frame(frame, "AGWPE-RAW:P0", t));
        }
        writer.commit();
    }
    open_at(pass.tca + seconds(30));
    auto* plot = find<SkyPlot>("sky_plot");
    ASSERT_EQ(plot->heard().size(), 3u);
    EXPECT_GT(plot->heard()[1].elevation_deg, 45);
    ASSERT_TRUE(plot->live());
    EXPECT_GT(plot->live()->elevation_deg, 40);
    EXPECT_EQ(shown_text("lbl_passes_heard"), "Beacons heard in this pass: 3");
}

struct EmptyCase {
    const char* name;
    std::string config;  // the settings file's text; ELEMENTS and BROKEN are put in place of paths
    const char* header;
    const char* page;    // the summary's beginning
    const char* detail;  // somewhere in the summary
};

TEST_F(SkyWindowTest, PageAndHeaderSayWhatIsMissing) {
    std::ofstream(dir.filePath("broken.tle").toStdString())
        << "1 28057U 03049A   06177.78615833  .00000060  00000-0  35940-4 0  1837\n"
        << "2 28057  98.4283 247.6961 0000884  88.1964 271.9322 14.35478080140550\n";
    const EmptyCase cases[] = {
        {"no elements file", R"({"station_lat": 38.7, "station_lon": -9.1})", "No orbital elements",
         "No orbital elements: choose an elements file", "(TLE or OMM)"},
        {"no station", R"({"tle_path": "ELEMENTS"})", "Station position not set",
         "The station's position is not set", "latitude and longitude"},
        {"a bad checksum", R"({"station_lat": 38.7, "station_lon": -9.1, "tle_path": "BROKEN"})",
         "Orbital elements unusable",
         "[-] Orbital elements unusable: ", "broken.tle: line 1 checksum"},
        {"no pass that high",
         R"({"station_lat": 38.7, "station_lon": -9.1, "tle_path": "ELEMENTS",)"
         R"( "min_elevation_deg": 89.9})",
         "No pass in the next 7 days", "No pass above 89.9° in the next 7 days",
         "the station at 38.7000°, -9.1000°"},
    };
    for (const EmptyCase& c : cases) {
        std::string config = c.config;
        if (const auto at = config.find("ELEMENTS"); at != std::string::npos)
            config.replace(at, 8, elements_path);
        if (const auto at = config.find("BROKEN"); at != std::string::npos)
            config.replace(at, 6, dir.filePath("broken.tle").toStdString());
        write_config(QByteArray::fromStdString(config));
        open_at(START);
        EXPECT_EQ(shown_text("lbl_header_sky"), c.header) << c.name;
        EXPECT_TRUE(shown_text("lbl_passes_summary").startsWith(QString::fromUtf8(c.page)))
            << c.name << ": " << shown_text("lbl_passes_summary").toStdString();
        EXPECT_TRUE(shown_text("lbl_passes_summary").contains(QString::fromUtf8(c.detail)))
            << c.name << ": " << shown_text("lbl_passes_summary").toStdString();
        EXPECT_EQ(find<QTableWidget>("passes_table")->rowCount(), 0) << c.name;
        EXPECT_TRUE(find<SkyPlot>("sky_plot")->track().empty()) << c.name;
    }
}

TEST_F(SkyWindowTest, OrbitCardSavesAppliesAndShowsItsSettings) {
    write_sky_config();
    open_at(START);
    find<QLineEdit>("entry_altitude")->setText("812.5");
    find<QLineEdit>("entry_min_elevation")->setText("10");
    find<QLineEdit>("entry_downlink")->setText("436830000");
    find<QPushButton>("btn_save_settings")->click();
    Settings saved = saved_settings();
    EXPECT_EQ(saved.station_altitude_m, Setting<double>(812.5));
    EXPECT_EQ(saved.min_elevation_deg, Setting<double>(10.0));
    EXPECT_EQ(saved.downlink_hz, Setting<long long>(436'830'000LL));
    EXPECT_EQ(saved.tle_path, Setting<std::string>(elements_path));
    // Applied at once: the sub-title's downlink and the page's minimum elevation.
    EXPECT_EQ(shown_text("lbl_header_sub"), "QT7KNX  •  436.830 MHz  •  9600 bps FSK");
    EXPECT_TRUE(shown_text("lbl_passes_summary").endsWith("minimum elevation 10.0°"));

    // What does not read as its number keeps the saved value.
    find<QLineEdit>("entry_altitude")->setText("high");
    find<QLineEdit>("entry_min_elevation")->setText("120");
    find<QLineEdit>("entry_downlink")->setText("-5");
    // Choosing an elements file saves at once.
    const QString chosen = dir.filePath("other.tle");
    dialogs->paths.push_back(chosen);
    find<QPushButton>("btn_choose_tle")->click();
    saved = saved_settings();
    EXPECT_EQ(saved.station_altitude_m, Setting<double>(812.5));
    EXPECT_EQ(saved.min_elevation_deg, Setting<double>(10.0));
    EXPECT_EQ(saved.downlink_hz, Setting<long long>(436'830'000LL));
    EXPECT_EQ(saved.tle_path, Setting<std::string>(chosen.toStdString()));

    open_at(START);
    EXPECT_EQ(find<QLineEdit>("entry_altitude")->text(), "812.5");
    EXPECT_EQ(find<QLineEdit>("entry_min_elevation")->text(), "10");
    EXPECT_EQ(find<QLineEdit>("entry_downlink")->text(), "436830000");
    EXPECT_EQ(find<QLineEdit>("entry_tle_path")->text(), chosen);
}

// The window's station keeps the set in use in its archive as the archive opens, and a new set
// once the settings are applied again.
TEST_F(SkyWindowTest, TheArchiveKeepsEachElementSetTheWindowUses) {
    write_sky_config();
    open_at(START);
    const auto kept = [&] {
        Database db(archive_path, Database::Mode::read_only);
        return element_sets(db, 28057);
    };
    ASSERT_EQ(kept().size(), 1u);
    EXPECT_EQ(kept()[0].origin, "tle_path " + elements_path);
    find<QPushButton>("btn_save_settings")->click();
    EXPECT_EQ(kept().size(), 1u);

    // The same orbit with an epoch a day later (06178), its checksum made again.
    std::string later = ELEMENTS;
    later.replace(20, 3, "178");
    later[68] = static_cast<char>('0' + (later[68] - '0' + 1) % 10);
    std::ofstream(elements_path) << later;
    find<QPushButton>("btn_save_settings")->click();
    ASSERT_EQ(kept().size(), 2u);
    EXPECT_EQ(kept()[1].text, later);
}

}  // namespace
}  // namespace talvori
