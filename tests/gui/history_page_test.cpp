// The history page against an archive written beforehand: what a restart finds there is shown.
#include "history_page.hpp"

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QWheelEvent>
#include <chrono>
#include <fstream>

#include "archive_writer.hpp"
#include "frames.hpp"
#include "history_layout.hpp"
#include "history_plot.hpp"
#include "option_menu.hpp"
#include "outbox.hpp"
#include "poll_until.hpp"
#include "sky.hpp"
#include "window_fixture.hpp"

namespace talvori {
namespace {

using namespace std::chrono_literals;

class HistoryPageTest : public WindowTest {
  protected:
    // The archive file lives in the fixture's directory, so every test starts without one until it
    // writes it.
    std::filesystem::path archive_path() const {
        return dir.filePath("history.sqlite").toStdString();
    }

    // Only archive_path is set, so every other setting keeps its default, archiving included.
    void use_archive() {
        write_config(QByteArray("{\"archive_path\": \"") +
                     QByteArray::fromStdString(archive_path().string()) + "\"}");
    }

    // Two passes an hour apart, beacons every 30 s, the second pass without RSSI.
    void write_two_passes(TimeOrigin origin = TimeOrigin::manual) {
        // The station name given here is the one the pass table shows in column 14.
        ArchiveWriter writer(archive_path(), "test station");
        // Times are taken from test_now(), the same clock the expectations below use, so the
        // page's default range can be computed exactly.
        const RxTime now{std::chrono::milliseconds(test_now().toMSecsSinceEpoch())};
        // Example: pass 0 gets beacons at now-2h+0s … now-2h+270s, pass 1 the same an hour later;
        // ten beacons 30 s apart make a pass 4:30 long.
        for (int pass = 0; pass < 2; ++pass)
            for (int i = 0; i < 10; ++i) {
                tools::BeaconValues v;
                v.beacon_id = static_cast<std::uint8_t>(i);
                // Uptime steps by 30 s per beacon and by 3600 s between passes, in step with the
                // receive times.
                v.uptime_sec = static_cast<std::uint32_t>(1000 + pass * 3600 + i * 30);
                // Battery runs 7900 to 7909 mV; the last beacon's 7909 is the 7.909 that column 13
                // of the pass table is expected to show.
                v.battery_mv = static_cast<std::uint16_t>(7900 + i);
                // An RSSI of 0 in the second pass is what leaves that pass out of the RSSI panel
                // below.
                v.rssi = pass == 0 ? 90 : 0;
                DecodedFrame frame = beacon_frame(v, now - 2h + pass * 1h + i * 30s);
                // Forwarding depends on this origin: the forwarding test writes recorded passes,
                // the others keep the manual default.
                frame.time_origin = origin;
                writer.add(frame);
            }
        // Committed before any window opens, so the page's first read already finds both passes.
        writer.commit();
    }

    // The window must be shown and the tab switched before the page is looked up; the returned
    // reference belongs to the window and dangles once window.reset() runs.
    HistoryPage& shown_page() {
        window->show();
        window->_show_page(QStringLiteral("tab_history"));
        auto* page = window->findChild<HistoryPage*>();
        wait_loaded(*page);
        return *page;
    }

    // Events are pumped on each poll so the page can take in a finished load. An ASSERT failing
    // here only returns from this helper, so the calling test carries on.
    static void wait_loaded(HistoryPage& page) {
        ASSERT_TRUE(test::poll_until(
            [&] {
                QApplication::processEvents();
                return !page.loading();
            },
            10s));
    }
};

TEST_F(HistoryPageTest, ARestartFindsTheArchivedBeaconsAndPasses) {
    use_archive();
    write_two_passes();
    // Each round opens a fresh window on the same archive file, so the second round is a restart
    // that must find what the first one saw.
    for (int start = 0; start < 2; ++start) {
        open_window();
        HistoryPage& page = shown_page();
        // The default range is the last pass, 4:30 long, with a twentieth of it on each side;
        // the date boxes show it.
        EXPECT_EQ(page.shown().beacons, 10);
        // The last pass starts one hour (3,600,000 ms) before now.
        const std::int64_t last_start = test_now().toMSecsSinceEpoch() - 3'600'000;
        // 4:30 is 270,000 ms and a twentieth of it is 13,500 ms, so the range runs from
        // start-13,500 to start+270,000+13,500 = start+283,500.
        EXPECT_EQ(page.shown().shown.from_ms, last_start - 13'500);
        EXPECT_EQ(page.shown().shown.to_ms, last_start + 283'500);
        EXPECT_EQ(page.from_edit->text(),
                  QString::fromStdString(utc_text(last_start - 13'500, false)));
        EXPECT_EQ(page.to_edit->text(),
                  QString::fromStdString(utc_text(last_start + 283'500, false)));
        // Only one row, because the default range covers the last pass alone.
        ASSERT_EQ(page.pass_table->rowCount(), 1);
        EXPECT_EQ(page.pass_table->item(0, 3)->text(), QStringLiteral("10"));
        EXPECT_EQ(page.pass_table->item(0, 2)->text(), QStringLiteral("0:04:30"));
        EXPECT_EQ(page.pass_table->item(0, 13)->text(), QStringLiteral("7.909"));
        EXPECT_EQ(page.pass_table->item(0, 14)->text(), QStringLiteral("test station"));

        // Changing the combo box is followed by an explicit reload and wait before anything is
        // read back.
        page.cmb_range->setCurrentIndex(static_cast<int>(HistoryChoice::everything));
        page.reload();
        wait_loaded(page);
        EXPECT_EQ(page.shown().beacons, 20);
        ASSERT_EQ(page.pass_table->rowCount(), 2);
        const HistoryLayout layout = page.plot->layout();
        ASSERT_EQ(layout.content, PlotContent::plot);
        // The hour between the passes splits the battery line into two runs.
        EXPECT_EQ(layout.panels[0].runs.size(), 2u);  // battery: a line per pass
        EXPECT_EQ(layout.panels[1].runs.size(), 1u);  // RSSI: only the first pass has it

        // The pointer shows the values under it; the wheel zooms in around it.
        const HistoryColumn& first = layout.panels[0].runs[0].front();
        EXPECT_TRUE(page.plot->hover_text(first.x).contains(QStringLiteral("Battery (V): 7.90 V")));
        EXPECT_TRUE(page.plot->hover_text(first.x).contains(QStringLiteral("RSSI (dBm): -90 dBm")))
            << page.plot->hover_text(first.x).toStdString();
        // The span before zooming is kept so it can be compared with the span after the wheel.
        const std::int64_t span = page.shown().shown.to_ms - page.shown().shown.from_ms;
        // An angle delta of (0, 120) is one wheel notch forward, at the first point's x and 50 px
        // down inside the plot.
        QWheelEvent wheel(QPointF(first.x, 50), page.plot->mapToGlobal(QPointF(first.x, 50)), {},
                          QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        // sendEvent delivers the wheel at once; the zoom starts a new load, which is awaited next.
        QApplication::sendEvent(page.plot, &wheel);
        wait_loaded(page);
        EXPECT_LT(page.shown().shown.to_ms - page.shown().shown.from_ms, span);
        // Zooming narrows the plotted range, but the pass list keeps both passes.
        EXPECT_EQ(page.pass_table->rowCount(), 2);

        // Choosing the older pass (listed second, newest first) shows it alone.
        page.show_pass(1);
        wait_loaded(page);
        EXPECT_EQ(page.shown().beacons, 10);
        // Showing one pass changes the plotted beacons, not the list.
        EXPECT_EQ(page.pass_table->rowCount(), 2);
        // Destroying the window lets the next round open a new one; `page` must not be used after
        // this.
        window.reset();
    }
}

TEST_F(HistoryPageTest, ExportsTheShownRange) {
    use_archive();
    write_two_passes();
    open_window();
    HistoryPage& page = shown_page();
    const QString csv = dir.filePath("pass.csv");
    // The scripted dialog answers the save request with this path.
    dialogs->paths.push_back(csv);
    page.export_shown(false);
    EXPECT_FALSE(page.btn_export_csv->isEnabled());  // written off the window thread
    ASSERT_TRUE(test::poll_until(
        [&] {
            QApplication::processEvents();
            return !page.exporting();
        },
        10s));
    // Ten beacons, not twenty: the export covers the shown range, which by default is the last
    // pass.
    EXPECT_EQ(page.lbl_summary->text(), "Exported 10 beacons to " + csv);
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().trimmed().split('\n');
    ASSERT_EQ(lines.size(), 11);  // the header and the last pass's ten beacons
    EXPECT_TRUE(lines[0].startsWith("time_utc,"));
}

// With the archive switched off, nothing makes the file: the page says where it would be.
TEST_F(HistoryPageTest, WithoutAnArchiveThePlotSaysSo) {
    write_config(QByteArray("{\"archive_enabled\": false, \"archive_path\": \"") +
                 QByteArray::fromStdString(archive_path().string()) + "\"}");
    open_window();
    HistoryPage& page = shown_page();
    EXPECT_TRUE(page.shown().no_archive);
    const HistoryLayout layout = page.plot->layout();
    ASSERT_EQ(layout.content, PlotContent::message);
    // The message names the path where the archive would be.
    EXPECT_NE(layout.message->text.find(archive_path().string()), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(archive_path()));  // opened read-only, never made
}

// The settings name another archive: the page reads that one from then on.
TEST_F(HistoryPageTest, FollowsTheArchiveTheSettingsName) {
    // The config names other.sqlite while the passes go into history.sqlite, so the page starts
    // out empty.
    write_config(QByteArray("{\"archive_path\": \"") + dir.filePath("other.sqlite").toUtf8() +
                 "\"}");
    write_two_passes();
    open_window();
    HistoryPage& page = shown_page();
    EXPECT_EQ(page.shown().beacons, 0);
    // The saved settings with only archive_path changed; follow() switches the page over to that
    // archive and reloads.
    Settings settings = saved_settings();
    settings.archive_path = archive_path().string();
    page.follow(settings);
    wait_loaded(page);
    // Ten, not twenty, since the default range is still the last pass.
    EXPECT_EQ(page.shown().beacons, 10);
}

// The network choice without a URL, then with one where no server listens (saved on the settings
// page), says so in the status line and leaves the page usable.
TEST_F(HistoryPageTest, TheNetworkChoiceSaysWhyItShowsNothing) {
    use_archive();
    write_two_passes();
    open_window();
    HistoryPage& page = shown_page();
    page.cmb_source->setCurrentIndex(static_cast<int>(HistorySource::network));
    page.reload();
    // Without a URL no load starts, so the page is idle right after reload().
    EXPECT_FALSE(page.loading());
    EXPECT_EQ(page.lbl_summary->text(),
              "[-] No network archive: set its URL (network_archive_url) in Settings.");
    EXPECT_EQ(page.pass_table->rowCount(), 0);

    // Port 1 on the loopback address, where nothing listens, so the connection fails.
    find<QLineEdit>("entry_netsync_url")->setText(QStringLiteral("postgresql://127.0.0.1:1/none"));
    find<QPushButton>("btn_save_settings")->click();
    // Saving the settings sets off a reload of the page without another call, which is awaited
    // here.
    wait_loaded(page);
    EXPECT_TRUE(page.lbl_summary->text().startsWith("[-] Network archive unreachable: "))
        << page.lbl_summary->text().toStdString();
    // Forwarding is refused while the source is the network archive.
    page.forward_chosen();
    EXPECT_EQ(page.lbl_summary->text(), "Only the local archive's passes can be forwarded.");

    page.cmb_source->setCurrentIndex(static_cast<int>(HistorySource::local));
    page.reload();
    wait_loaded(page);
    EXPECT_EQ(page.shown().beacons, 10);
}

// "Forward this pass": a recording's pass is queued once; injections by hand never; when
// forwarding is off or refused the page says so and queues nothing.
TEST_F(HistoryPageTest, ForwardsTheChosenPassOnce) {
    struct Case {
        TimeOrigin origin;
        const char* sids;  // the forwarding settings
        QString first, second;
    };
    // Forwarding on with a nonzero catalogue number, the one setup under which a recording's pass
    // gets queued.
    const char* on = R"("sids_enabled": true, "norad_id": 99999)";
    const QString off =
        "SatNOGS DB forwarding is off: switch it on in Settings to forward this pass.";
    // Recorded: ten frames the first time and none the second. Manual: none either time. Off, or
    // no catalogue number: the same refusal both times.
    const Case cases[] = {
        {TimeOrigin::recorded, on, "[+] 10 frames queued for SatNOGS DB",
         "[+] 0 frames queued for SatNOGS DB"},
        {TimeOrigin::manual, on, "[+] 0 frames queued for SatNOGS DB",
         "[+] 0 frames queued for SatNOGS DB"},
        {TimeOrigin::recorded, R"("sids_enabled": false, "norad_id": 99999)", off, off},
        {TimeOrigin::recorded, R"("sids_enabled": true, "norad_id": 0)",
         qs(t("en", "sids_no_norad")), qs(t("en", "sids_no_norad"))},
    };
    for (const Case& c : cases) {
        // The archive and its SQLite -wal and -shm side files are removed, so each case starts
        // with an empty archive and an empty outbox.
        for (const char* end : {"", "-wal", "-shm"})
            std::filesystem::remove(archive_path().string() + end);
        write_config(QByteArray("{\"archive_path\": \"") +
                     QByteArray::fromStdString(archive_path().string()) +
                     "\", \"sids_url\": \"http://127.0.0.1:1/api/\", " + c.sids + "}");
        write_two_passes(c.origin);
        open_window();
        HistoryPage& page = shown_page();
        // Before a pass is chosen, forwarding only asks for one.
        page.forward_chosen();
        EXPECT_EQ(page.lbl_summary->text(), "Choose a pass in the list to forward it.");
        // Index 0 is the newest pass, since the list is newest first.
        page.show_pass(0);
        wait_loaded(page);
        for (const QString& told : {c.first, c.second}) {
            page.forward_chosen();  // the archive is read off the window thread
            ASSERT_TRUE(test::poll_until(
                [&] {
                    QApplication::processEvents();
                    return !page.forwarding();
                },
                10s));
            EXPECT_EQ(page.lbl_summary->text(), told);
        }
        const OutboxCounts n = Outbox(archive_path(), "sids").counts();
        // The outbox is kept in the archive file. Its total is ten only when the two messages
        // differ, that is when the first press queued the pass and the second found it already
        // queued.
        EXPECT_EQ(n.pending + n.sent + n.failed, c.first == c.second ? 0 : 10)
            << c.first.toStdString();
        window.reset();
    }
}

// Each heard pass stands beside the pass its elements predicted, judged off the window thread;
// without elements the pass list says what is missing.
TEST_F(HistoryPageTest, PassesStandBesideTheirPredictions) {
    // Catalogue number 28057 of Vallado's verification set, epoch 2006-06-26 18:52:04 UTC.
    const std::string tle =
        "1 28057U 03049A   06177.78615833  .00000060  00000-0  35940-4 0  1836\n"
        "2 28057  98.4283 247.6961 0000884  88.1964 271.9322 14.35478080140550\n";
    // The elements are written to a file so the config can name them through tle_path.
    const std::string elements = dir.filePath("elements.tle").toStdString();
    std::ofstream(elements) << tle;
    // A 24 h window from midnight UTC of that day.
    const RxTime day = std::chrono::sys_days(std::chrono::year(2006) / 6 / 27);
    std::optional<orbit::Pass> predicted;
    // Station coordinates here match those written into the config below, so the page predicts the
    // same pass.
    for (const orbit::Pass& p :
         Sky(tle, 0, {.where = {38.7, -9.1, 50.0}}).passes(day, day + 24h).passes)
        if (!predicted && p.rise_seen && p.max_elevation_deg > 20) predicted = p;
    ASSERT_TRUE(predicted.has_value());
    // Heard from 40 s after AOS to 25 s before LOS at most, a beacon every 10 s.
    std::int64_t beacons = 0;
    {
        ArchiveWriter writer(archive_path(), "test station");
        // Example: if AOS to LOS is 600 s, t runs from 40 to 570 s (580 would pass the 575 s
        // limit), which gives 54 beacons.
        for (RxTime t = predicted->aos + 40s; t <= predicted->los - 25s; t += 10s) {
            tools::BeaconValues v;
            v.uptime_sec = static_cast<std::uint32_t>(1000 + 10 * beacons++);
            writer.add(beacon_frame(v, t));
        }
        writer.commit();
    }
    // Continuing the example: 40 + 10·53 = 570 s, which is 30 s before LOS.
    const RxTime last_heard = predicted->aos + 40s + 10s * (beacons - 1);
    const auto config = [&](const std::string& tle_path) {
        write_config(QByteArray::fromStdString(
            R"({"station_lat": 38.7, "station_lon": -9.1, "station_altitude_m": 50, )"
            R"("tle_path": ")" +
            tle_path + R"(", "archive_path": ")" + archive_path().string() + R"("})"));
    };
    // Each call opens a new window with the range set to everything, so the one heard pass is
    // listed.
    const auto show_everything = [&]() -> HistoryPage& {
        open_window();
        HistoryPage& page = shown_page();
        page.cmb_range->setCurrentIndex(static_cast<int>(HistoryChoice::everything));
        page.reload();
        wait_loaded(page);
        return page;
    };
    const auto cell = [](const HistoryPage& page, int column) {
        return page.pass_table->item(0, column)->text();
    };

    config(elements);
    HistoryPage& page = show_everything();
    ASSERT_EQ(page.pass_table->rowCount(), 1);
    // RxTime counts milliseconds, as the division by 1000.0 for column 10 also relies on.
    const auto ms = [](RxTime t) { return t.time_since_epoch().count(); };
    EXPECT_EQ(cell(page, 5), QString::fromStdString(utc_text(ms(predicted->aos))));
    EXPECT_EQ(cell(page, 6), QString::fromStdString(utc_text(ms(predicted->los))));
    EXPECT_EQ(cell(page, 7), QString::number(predicted->max_elevation_deg, 'f', 1) + "°");
    // The expected number of beacons is the predicted pass length over 10 s, rounded: 600 s gives
    // 60, so column 8 reads "54/60".
    const auto expected =
        std::llround(std::chrono::duration<double>(predicted->los - predicted->aos).count() / 10.0);
    EXPECT_EQ(cell(page, 8), QStringLiteral("%1/%2").arg(beacons).arg(expected));
    // Column 10 gives how far after AOS the first beacon came and how far from LOS the last one
    // did, e.g. "+40.0 s / -30.0 s".
    EXPECT_EQ(cell(page, 10), QString::asprintf("+40.0 s / %+.1f s",
                                                (last_heard - predicted->los).count() / 1000.0));
    // The tooltip on the predicted AOS names the epoch of the elements used.
    EXPECT_EQ(page.pass_table->item(0, 5)->toolTip(),
              "Predicted by the elements of epoch 2006-06-26T18:52:04.079Z");
    EXPECT_FALSE(page.lbl_summary->text().contains("Predicted passes need"));

    // An empty tle_path leaves the page without elements.
    config("");
    HistoryPage& without = show_everything();
    ASSERT_EQ(without.pass_table->rowCount(), 1);
    // Without a prediction the predicted AOS cell holds an en dash, while the heard count in
    // column 3 stays.
    EXPECT_EQ(cell(without, 5), "–");
    EXPECT_EQ(cell(without, 3), QString::number(beacons));
    EXPECT_TRUE(without.lbl_summary->text().endsWith(
        "Predicted passes need orbital elements: paste or download them on the Settings page."))
        << without.lbl_summary->text().toStdString();
}

}  // namespace
}  // namespace talvori
