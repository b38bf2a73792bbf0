// The window's alarms: a beacon out of limits shows on the alarms page and in the header's
// indicator; acknowledging, shelving, switching the limit set, reloading the file and the
// history's filters, each as the operator does them.
#include "alarms_page.hpp"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <chrono>
#include <fstream>

#include "frames.hpp"
#include "header_bar.hpp"
#include "palette.hpp"
#include "poll_until.hpp"
#include "window_fixture.hpp"

namespace talvori {
namespace {

using namespace std::chrono_literals;

// Two limit sets, with Nominal active at start. Under Nominal, 3200 mV is below red_low 3300 and
// so Red, 3400 lies between 3300 and 3500 and so is Yellow, and 3900 is normal. Under LEOP the
// same 3200 is above yellow_low 3000 and raises nothing.
constexpr const char* LIMITS = R"({"active": "Nominal", "sets": {
  "Nominal": {"values": {"battery_mv": {"red_low": 3300, "yellow_low": 3500}},
              "events": {"reboot": {"severity": "yellow"}}},
  "LEOP": {"values": {"battery_mv": {"red_low": 2900, "yellow_low": 3000, "persistence": 3}}}}})";

// Opens a window on a limits file and a movable clock, and feeds it beacons whose receive time and
// uptime advance together.
class AlarmsPageTest : public WindowTest {
  protected:
    // The limits file lives in the test's temporary directory, so each test writes its own.
    std::filesystem::path limits_path() const {
        return std::filesystem::path(dir.filePath("limits.json").toStdString());
    }

    // A window whose clock the test moves, on the limits above; the archive off unless named.
    void open(const QByteArray& archive = {}, const char* limits = LIMITS) {
        // The file is written before the config names it, so the window reads these limits when it
        // is built.
        std::ofstream(limits_path()) << limits;
        // The callsign reappears in acknowledgement comments and in the history. An empty archive
        // argument turns the archive off; any other value is used as its path.
        write_config(R"({"station_callsign": "PY2XYZ", "limits_path": ")" +
                     QByteArray::fromStdString(limits_path().string()) + "\", " +
                     (archive.isEmpty() ? QByteArray(R"("archive_enabled": false)")
                                        : R"("archive_path": ")" + archive + "\"") +
                     "}");
        // The raw pointer is taken before ownership moves into the window, and it stays valid only
        // while the window lives.
        auto scripted = std::make_unique<ScriptedDialogs>();
        dialogs = scripted.get();
        // The clock returns the member now, so a test moves the window's time by assigning to it.
        window = std::make_unique<TalvoriApp>(std::move(scripted), config_path().toStdString(),
                                              [this] { return now; });
        page = window->findChild<AlarmsPage*>();
        ASSERT_NE(page, nullptr);
        // Shown: the history is read only then.
        window->show();
        window->_show_page(QStringLiteral("tab_alarms"));
    }

    // Each beacon comes 20 s after the last one, with uptime 20 s higher, so frames stay in order.
    // A boot count above the previous beacon's counts as a reboot.
    void beacon(std::uint16_t battery_mv, std::uint16_t bootcount = 1) {
        at += 20s;
        uptime += 20;
        window->_handle_new_frame(beacon_frame(
            {.bootcount = bootcount, .battery_mv = battery_mv, .uptime_sec = uptime}, at));
    }

    // A missing item reads as an empty string, so a check on an absent cell fails instead of
    // dereferencing null.
    QString cell(const QTableWidget* table, int row, int column) const {
        const QTableWidgetItem* item = table->item(row, column);
        return item ? item->text() : QString();
    }
    QString active_state() const { return cell(page->active_table, 0, 2); }
    QPushButton* badge() const { return window->findChild<HeaderBar*>()->alarm_badge; }

    // setCurrentIndex alone does not emit activated, which Qt emits only on user interaction, so
    // the signal is sent by hand to act as the operator's choice.
    static void choose(QComboBox* menu, int index) {
        menu->setCurrentIndex(index);
        emit menu->activated(index);
    }

    // The history is loaded while the event loop runs, so events are processed until loading ends,
    // for up to 10 s.
    void wait_history() const {
        ASSERT_TRUE(test::poll_until(
            [&] {
                QApplication::processEvents();
                return !page->loading();
            },
            10s));
    }

    // Five minutes after the first beacon's time: acknowledgements come after the beacons.
    QDateTime now =
        QDateTime::fromMSecsSinceEpoch(test_time().time_since_epoch().count()).addSecs(300);
    // Beacons start at test_time, so the first lands at +20 s, well before now at +300 s.
    RxTime at = test_time();
    std::uint32_t uptime = 100;
    AlarmsPage* page = nullptr;
};

TEST_F(AlarmsPageTest, ABeaconOutOfLimitsShowsARowAndTheHeaderCountUntilAcknowledged) {
    open();
    // With no beacon yet, the page says there are no alarms and the header hides its indicator.
    EXPECT_TRUE(page->lbl_no_alarms->isVisibleTo(page));
    EXPECT_FALSE(badge()->isVisibleTo(window.get()));

    // 3200 is below Nominal's red_low of 3300.
    beacon(3200);
    ASSERT_EQ(page->active_table->rowCount(), 1);
    EXPECT_EQ(cell(page->active_table, 0, 0), "battery_mv");
    EXPECT_EQ(cell(page->active_table, 0, 1), "Red");
    EXPECT_EQ(active_state(), "Unacknowledged");
    EXPECT_EQ(cell(page->active_table, 0, 3), "3200");
    EXPECT_FALSE(page->lbl_no_alarms->isVisibleTo(page));
    EXPECT_TRUE(badge()->isVisibleTo(window.get()));
    EXPECT_EQ(badge()->text(), "🚨 1");
    EXPECT_TRUE(badge()->styleSheet().contains(colour::RED_400));

    // Clicking the indicator opens the page.
    window->_show_page(QStringLiteral("tab_dashboard"));
    // The page was switched away first, so the click itself must bring the alarms page back.
    badge()->click();
    EXPECT_EQ(window->findChild<QStackedWidget*>("content_area")->currentWidget(), page);

    // Acknowledging acts on the selected row; the comment is stored prefixed with the callsign,
    // and the entry is then cleared.
    page->active_table->selectRow(0);
    page->entry_alarm_comment->setText("known: eclipse");
    page->btn_acknowledge->click();
    EXPECT_EQ(active_state(), "Acknowledged");
    EXPECT_TRUE(cell(page->active_table, 0, 6).contains("PY2XYZ: known: eclipse"));
    EXPECT_FALSE(badge()->isVisibleTo(window.get()));
    EXPECT_TRUE(page->entry_alarm_comment->text().isEmpty());

    // Back inside its limits, an acknowledged alarm is over.
    beacon(3900);
    // 3900 is above yellow_low 3500; the alarm was already acknowledged, so its row goes.
    EXPECT_EQ(page->active_table->rowCount(), 0);
    EXPECT_TRUE(page->lbl_no_alarms->isVisibleTo(page));
}

TEST_F(AlarmsPageTest, AYellowAlarmColoursTheIndicatorYellow) {
    open();
    // 3400 is under yellow_low 3500 but above red_low 3300.
    beacon(3400);
    EXPECT_EQ(cell(page->active_table, 0, 1), "Yellow");
    EXPECT_TRUE(badge()->styleSheet().contains(colour::AMBER_400));
}

TEST_F(AlarmsPageTest, AShelvedAlarmLeavesTheCountUntilTheClockPassesItsEnd) {
    open();
    beacon(3200);
    page->active_table->selectRow(0);
    page->cmb_shelve_for->setCurrentIndex(0);  // 1 hour
    page->btn_shelve->click();
    EXPECT_EQ(active_state(), "Shelved");
    // The end is the clock's now plus one hour.
    EXPECT_TRUE(cell(page->active_table, 0, 6).contains("shelved until 2026-09-06 15:08:22 UTC"));
    EXPECT_FALSE(badge()->isVisibleTo(window.get()));

    // 59 minutes is still inside the hour; pumping the queue makes the page look at the clock
    // again.
    now = now.addSecs(59 * 60);
    window->_process_frame_queue();
    EXPECT_EQ(active_state(), "Shelved");

    // The shelving ends while the battery is still low: the alarm is back, unacknowledged.
    now = now.addSecs(2 * 60);
    // 61 minutes in total passes the end, and the battery is still low from the last beacon.
    window->_process_frame_queue();
    EXPECT_EQ(active_state(), "Unacknowledged");
    EXPECT_EQ(badge()->text(), "🚨 1");

    // Unshelving by hand.
    page->active_table->selectRow(0);
    // Shelved again, then unshelved at once: the state returns without waiting for the clock.
    page->btn_shelve->click();
    page->active_table->selectRow(0);
    page->btn_unshelve->click();
    EXPECT_EQ(active_state(), "Unacknowledged");
}

TEST_F(AlarmsPageTest, SwitchingTheSetAndReloadingABadFileKeepsTheLimits) {
    open();
    ASSERT_EQ(page->cmb_limit_set->count(), 2);
    EXPECT_EQ(page->cmb_limit_set->currentText(), "Nominal");
    // Row 0 is battery_mv, and column 1 holds its red_low.
    EXPECT_EQ(cell(page->limits_table, 0, 1), "3300");

    choose(page->cmb_limit_set, page->cmb_limit_set->findText("LEOP"));
    EXPECT_EQ(window->station().alarms()->active_set().name, "LEOP");
    EXPECT_EQ(cell(page->limits_table, 0, 0), "battery_mv");
    EXPECT_EQ(cell(page->limits_table, 0, 1), "2900");
    // Column 5 shows LEOP's persistence.
    EXPECT_EQ(cell(page->limits_table, 0, 5), "3");
    // LEOP's limits judge from now on: 3200 is inside them.
    beacon(3200);
    EXPECT_EQ(page->active_table->rowCount(), 0);

    // A non-numeric red_low makes the whole file unusable; the set in use and its table stay as
    // they were.
    std::ofstream(limits_path())
        << R"({"sets": {"LEOP": {"values": {"battery_mv": {"red_low": "x"}}}}})";
    page->btn_reload_limits->click();
    EXPECT_TRUE(page->lbl_limits_status->text().contains("red_low"))
        << page->lbl_limits_status->text().toStdString();
    EXPECT_TRUE(page->lbl_limits_status->text().contains("the limits in use are kept"));
    EXPECT_EQ(page->cmb_limit_set->currentText(), "LEOP");
    EXPECT_EQ(cell(page->limits_table, 0, 1), "2900");

    // A valid file replaces the limits. It names no active set, and LEOP stays chosen.
    std::ofstream(limits_path())
        << R"({"sets": {"LEOP": {"values": {"battery_mv": {"red_low": 2500}}}}})";
    page->btn_reload_limits->click();
    EXPECT_TRUE(page->lbl_limits_status->text().startsWith("[+]"));
    EXPECT_EQ(cell(page->limits_table, 0, 1), "2500");
}

TEST_F(AlarmsPageTest, TheHistoryFiltersByRuleSeverityStateAndTime) {
    open();
    beacon(3200);  // battery red
    page->active_table->selectRow(0);
    page->btn_acknowledge->click();
    // Five transitions follow: battery red raised, acknowledged and cleared, and reboot raised and
    // then cleared.
    beacon(3900, 2);  // back in, and a reboot (the boot count went up)
    beacon(3900, 2);  // the reboot holds for its beacon alone

    const QTableWidget* table = page->alarm_history_table;
    const int all = table->rowCount();
    ASSERT_EQ(all, 5);
    // Beacons fall at +20 to +60 s, and the acknowledgement at now, +300 s, so it sorts first.
    EXPECT_EQ(cell(table, 0, 0), "2026-09-06 14:08:22");  // newest first: the acknowledgement
    EXPECT_EQ(cell(table, 0, 6), "PY2XYZ");

    choose(page->cmb_history_rule, page->cmb_history_rule->findText("reboot"));
    ASSERT_GT(table->rowCount(), 0);
    for (int row = 0; row < table->rowCount(); ++row) EXPECT_EQ(cell(table, row, 1), "reboot");
    choose(page->cmb_history_rule, 0);

    choose(page->cmb_history_severity, 3);  // red
    ASSERT_GT(table->rowCount(), 0);
    for (int row = 0; row < table->rowCount(); ++row) EXPECT_EQ(cell(table, row, 2), "Red");
    choose(page->cmb_history_severity, 0);

    // Index 3 filters to transitions into Acknowledged; only the one acknowledgement matches.
    choose(page->cmb_history_state, 1 + 2);  // to acknowledged
    ASSERT_EQ(table->rowCount(), 1);
    EXPECT_TRUE(cell(table, 0, 3).endsWith("→ Acknowledged"));
    choose(page->cmb_history_state, 0);

    // The last hour before a clock two hours on holds none of it.
    now = now.addSecs(2 * 3600);
    // Every transition lies a little over two hours before the moved clock, so the last 24 hours
    // hold all of them and the last hour holds none.
    choose(page->cmb_history_range, 1);  // the last 24 hours
    EXPECT_EQ(table->rowCount(), all);
    choose(page->cmb_history_range, 0);
    EXPECT_EQ(table->rowCount(), 0);
    EXPECT_TRUE(page->lbl_history_status->text().contains("No transitions in this range."));
    choose(page->cmb_history_range, 3);
    EXPECT_EQ(table->rowCount(), all);
}

TEST_F(AlarmsPageTest, WithTheArchiveOnTheHistoryIsReadFromIt) {
    // A path turns the archive on, and the history is then read from it asynchronously.
    open(dir.filePath("archive.sqlite").toUtf8());
    beacon(3200);
    wait_history();
    EXPECT_TRUE(page->lbl_history_status->text().startsWith("From the archive"))
        << page->lbl_history_status->text().toStdString();
    // Only the raise has been archived so far.
    ASSERT_EQ(page->alarm_history_table->rowCount(), 1);
    EXPECT_EQ(cell(page->alarm_history_table, 0, 1), "battery_mv");

    page->active_table->selectRow(0);
    page->entry_alarm_comment->setText("seen");
    page->btn_acknowledge->click();
    wait_history();
    ASSERT_EQ(page->alarm_history_table->rowCount(), 2);
    // Column 7 of the newest row holds the acknowledgement's comment.
    EXPECT_EQ(cell(page->alarm_history_table, 0, 7), "seen");
}

TEST_F(AlarmsPageTest, AnUnusableLimitsFileSaysWhichAndWhy) {
    // Truncated JSON: the window still opens and reports the error on the page.
    open({}, R"({"sets": )");
    EXPECT_TRUE(page->lbl_alarms_status->isVisibleTo(page));
    const QString line = page->lbl_alarms_status->text();
    EXPECT_TRUE(line.contains(QString::fromStdString(limits_path().string())))
        << line.toStdString();
    EXPECT_TRUE(line.contains("syntax error")) << line.toStdString();
    EXPECT_FALSE(page->lbl_no_alarms->isVisibleTo(page));
    // Reloading is disabled along with the alarms.
    EXPECT_FALSE(page->btn_reload_limits->isEnabled());
    beacon(3200);
    // With no limits loaded, a low battery raises nothing.
    EXPECT_FALSE(badge()->isVisibleTo(window.get()));
}

TEST_F(AlarmsPageTest, ThePageSpeaksPortuguese) {
    open();
    beacon(3200);
    // Switching language retranslates the rows already shown, not only the labels.
    window->_apply_language("pt");
    EXPECT_EQ(cell(page->active_table, 0, 1), "Vermelho");
    EXPECT_EQ(active_state(), "Não reconhecido");
    EXPECT_EQ(page->btn_acknowledge->text(), "✔ Reconhecer");
    EXPECT_EQ(page->alarm_history_table->horizontalHeaderItem(0)->text(), "Hora (UTC)");
}

}  // namespace
}  // namespace talvori
