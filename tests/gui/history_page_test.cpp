// The history page against an archive written beforehand: what a restart finds there is shown.
#include "history_page.hpp"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QTableWidget>
#include <QWheelEvent>
#include <chrono>

#include "archive_writer.hpp"
#include "frames.hpp"
#include "history_layout.hpp"
#include "history_plot.hpp"
#include "poll_until.hpp"
#include "window_fixture.hpp"

namespace talvori {
namespace {

using namespace std::chrono_literals;

class HistoryPageTest : public WindowTest {
  protected:
    std::filesystem::path archive_path() const {
        return dir.filePath("history.sqlite").toStdString();
    }

    void use_archive() {
        write_config(QByteArray("{\"archive_path\": \"") +
                     QByteArray::fromStdString(archive_path().string()) + "\"}");
    }

    // Two passes an hour apart, beacons every 30 s, the second pass without RSSI.
    void write_two_passes() {
        ArchiveWriter writer(archive_path(), "test station");
        const auto now = std::chrono::time_point_cast<std::chrono::milliseconds>(
            std::chrono::system_clock::now());
        for (int pass = 0; pass < 2; ++pass)
            for (int i = 0; i < 10; ++i) {
                tools::BeaconValues v;
                v.beacon_id = static_cast<std::uint8_t>(i);
                v.uptime_sec = static_cast<std::uint32_t>(1000 + pass * 3600 + i * 30);
                v.battery_mv = static_cast<std::uint16_t>(7900 + i);
                v.rssi = pass == 0 ? 90 : 0;
                writer.add(beacon_frame(v, now - 2h + pass * 1h + i * 30s));
            }
        writer.commit();
    }

    HistoryPage& shown_page() {
        window->show();
        window->_show_page(QStringLiteral("tab_history"));
        auto* page = window->findChild<HistoryPage*>();
        wait_loaded(*page);
        return *page;
    }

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
    for (int start = 0; start < 2; ++start) {
        open_window();
        HistoryPage& page = shown_page();
        // The default range is the last pass.
        EXPECT_EQ(page.shown().beacons, 10);
        ASSERT_EQ(page.pass_table->rowCount(), 1);
        EXPECT_EQ(page.pass_table->item(0, 3)->text(), QStringLiteral("10"));
        EXPECT_EQ(page.pass_table->item(0, 2)->text(), QStringLiteral("0:04:30"));
        EXPECT_EQ(page.pass_table->item(0, 7)->text(), QStringLiteral("7.909"));

        page.cmb_range->setCurrentIndex(static_cast<int>(HistoryChoice::everything));
        page.reload();
        wait_loaded(page);
        EXPECT_EQ(page.shown().beacons, 20);
        ASSERT_EQ(page.pass_table->rowCount(), 2);
        const HistoryLayout layout = page.plot->layout();
        ASSERT_EQ(layout.content, PlotContent::plot);
        EXPECT_EQ(layout.panels[0].runs.size(), 2u);  // battery: a line per pass
        EXPECT_EQ(layout.panels[1].runs.size(), 1u);  // RSSI: only the first pass has it

        // The pointer shows the values under it; the wheel zooms in around it.
        const HistoryColumn& first = layout.panels[0].runs[0].front();
        EXPECT_TRUE(page.plot->hover_text(first.x).contains(QStringLiteral("Battery (V): 7.90")));
        const std::int64_t span = page.shown().shown.to_ms - page.shown().shown.from_ms;
        QWheelEvent wheel(QPointF(first.x, 50), page.plot->mapToGlobal(QPointF(first.x, 50)), {},
                          QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(page.plot, &wheel);
        wait_loaded(page);
        EXPECT_LT(page.shown().shown.to_ms - page.shown().shown.from_ms, span);
        EXPECT_EQ(page.pass_table->rowCount(), 2);

        // Choosing the older pass (listed second, newest first) shows it alone.
        page.show_pass(1);
        wait_loaded(page);
        EXPECT_EQ(page.shown().beacons, 10);
        EXPECT_EQ(page.pass_table->rowCount(), 2);
        window.reset();
    }
}

TEST_F(HistoryPageTest, ExportsTheShownRange) {
    use_archive();
    write_two_passes();
    open_window();
    HistoryPage& page = shown_page();
    const QString csv = dir.filePath("pass.csv");
    dialogs->paths.push_back(csv);
    page.export_shown(false);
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
    EXPECT_NE(layout.message->text.find(archive_path().string()), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(archive_path()));  // opened read-only, never made
}

}  // namespace
}  // namespace talvori
