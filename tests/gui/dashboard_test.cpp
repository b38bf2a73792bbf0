/*
 * Tests how the main window takes in decoded frames and what it then shows. The fixture opens the
 * window with its automatic log file pointed into the test's directory. Each test feeds frames
 * through _handle_new_frame, often switching the language with _apply_language before or between
 * frames. It then reads back the dashboard labels, the plot's points, the log box and the files
 * written. Resets run either directly or through the reset button, with answers queued on the
 * fixture's dialogs object. The FrameBurst tests check that a burst of frames ends showing the
 * same as feeding them one by one.
 */
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <optional>

#include "dashboard_page.hpp"
#include "files.hpp"
#include "frame_report.hpp"
#include "frames.hpp"
#include "log_page.hpp"
#include "plot_canvas.hpp"
#include "recording_batch.hpp"
#include "telemetry_plot_view.hpp"
#include "window_fixture.hpp"

namespace talvori {
namespace {

// Each card appears as a value label followed by its sub-line, in the order battery, mode, uptime,
// status. The reset test relies on this pairing, reading index 2*i for the value and 2*i+1 for the
// sub-line.
constexpr const char* CARD_LABELS[] = {"card_bat_val",    "card_bat_sub",    "card_mode_val",
                                       "card_mode_sub",   "card_uptime_val", "card_uptime_sub",
                                       "card_status_val", "card_status_sub"};

// The expected card texts come from these values. 3700 mV shows as "3.700 V" and "3700 mV", 5400 s
// as "1.50 h" (5400/3600), rssi 68 as "-68 dBm", beacon_id 12 as "Beacon #12", and bootcount 3
// with cmd_heard 7 on the status sub-line.
tools::BeaconValues typical_beacon() {
    tools::BeaconValues v;
    v.beacon_id = 12;
    v.rssi = 68;
    v.cmd_heard = 7;
    v.bootcount = 3;
    v.battery_mv = 3700;
    v.uptime_sec = 5400;
    return v;
}

// The window with its automatic log file in the test's directory.
class FrameIntake : public WindowTest {
  protected:
    // The config naming the log path is written before open_window, so the window is opened with
    // it already in place.
    void SetUp() override {
        WindowTest::SetUp();
        write_config(QStringLiteral(R"({"log_file_path": "%1"})").arg(auto_log()).toUtf8());
        open_window();
    }

    QString auto_log() const { return dir.filePath("talvori1_telemetry.log"); }

    // An unreadable or absent file yields an empty array, so a file that was never created
    // compares equal to an empty one.
    QByteArray file_bytes(const QString& path) const {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QString log_box() const { return find<QPlainTextEdit>("log_text")->toPlainText(); }

    // Every text of the dashboard, the packet counter and the sensor page's first row.
    QStringList dashboard_texts() const {
        // Tests index this list by position: 0 is the counter, 1 the reception bar, 2, 5, 8 and 11
        // the card titles, 10 the uptime sub-line and 14 the framing line. The order here must
        // stay as it is.
        QStringList texts;
        for (const char* name :
             {"pkt_counter_lbl", "reception_bar", "lbl_card_bat_title", "card_bat_val",
              "card_bat_sub", "lbl_card_mode_title", "card_mode_val", "card_mode_sub",
              "lbl_card_uptime_title", "card_uptime_val", "card_uptime_sub",
              "lbl_card_status_title", "card_status_val", "card_status_sub", "lbl_framing_status",
              "scard_sun_val", "sensor_row_1_g_a"})
            texts << shown_text(name);
        return texts;
    }

    // Returns a reference to the view's own vector, so each call reflects the frames taken in up
    // to that moment.
    const std::vector<PlotPoint>& plot_points() const {
        return find<TelemetryMultiPlotView>("telemetry_plot")->points();
    }

    // The colour is found as a substring of the bar's style sheet, not by parsing it.
    bool reception_bar_in(const char* colour) const {
        return find<QLabel>("reception_bar")->styleSheet().contains(colour);
    }
};

// All cases run on one window in sequence, each frame replacing the card texts of the one before.
TEST_F(FrameIntake, UptimeCardInHoursOrDaysWithGroupedSeconds) {
    struct Case {
        std::uint32_t seconds;
        const char* lang;
        const char* value;
        const char* sub;
    };
    // Below a day the value has two decimals; from 86400 s on it has one decimal plus days. 999 s
    // is 0.2775 h, shown as "0.28 h". The largest 32-bit count, 4294967295 s, is 1193046.47 h and
    // 49710.27 days, rounded to one decimal. Seconds are grouped in threes with dots.
    const Case cases[] = {
        {86'399, "en", "24.00 h", "86.399 seconds"},
        {86'400, "en", "24.0 h (1.0 days)", "86.400 seconds"},
        {999, "en", "0.28 h", "999 seconds"},
        {1'000, "en", "0.28 h", "1.000 seconds"},
        {4'294'967'295, "en", "1193046.5 h (49710.3 days)", "4.294.967.295 seconds"},
        {0, "en", "0.00 h", "0 seconds"},
        {86'400, "pt", "24.0 h (1.0 dias)", "86.400 segundos"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        // The language is set before the frame, so the Portuguese case gets "dias" and "segundos"
        // in its texts.
        window->_apply_language(c.lang);
        tools::BeaconValues v = typical_beacon();
        v.uptime_sec = c.seconds;
        window->_handle_new_frame(beacon_frame(v));
        EXPECT_EQ(shown_text("card_uptime_val"), c.value);
        EXPECT_EQ(shown_text("card_uptime_sub"), c.sub);
    }
}

// The cases share one window, so the packet counter keeps growing and `count` tracks it across
// cases.
TEST_F(FrameIntake, FrameWithTelemetryFillsCounterBarCardsAndFramingLine) {
    struct Case {
        const char* name;
        const char* lang;
        tools::BeaconValues values;
        QStringList cards;  // in CARD_LABELS order
    };
    tools::BeaconValues empty_leop;
    // Only beacon_type is set; type 2 gives the LEOP mode text in the expected cards, and rssi 0
    // shows as "N/A (0 dBm)".
    empty_leop.beacon_type = 2;
    const Case cases[] = {
        {"typical",
         "en",
         typical_beacon(),
         {"3.700 V", "3700 mV", "DEFAULT (Nominal Orbit)", "Beacon #12 | TL1.0", "1.50 h",
          "5.400 seconds", "-68 dBm", "Reboots: 3 | Cmds: 7"}},
        {"all zero",
         "en",
         empty_leop,
         {"0.000 V", "0 mV", "LEOP (Deployment)", "Beacon #0 | TL1.0", "0.00 h", "0 seconds",
          "N/A (0 dBm)", "Reboots: 0 | Cmds: 0"}},
        {"Portuguese",
         "pt",
         typical_beacon(),
         {"3.700 V", "3700 mV", "DEFAULT (Nominal Orbit)", "Beacon #12 | TL1.0", "1.50 h",
          "5.400 segundos", "-68 dBm", "Reboots: 3 | Comandos: 7"}},
    };
    int count = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window->_apply_language(c.lang);
        const DecodedFrame frame = beacon_frame(c.values);
        ASSERT_TRUE(frame.telemetry);
        window->_handle_new_frame(frame);
        ++count;

        const bool en = std::string_view(c.lang) == "en";
        EXPECT_EQ(shown_text("pkt_counter_lbl"),
                  (en ? "Packets: " : "Pacotes: ") + QString::number(count));
        // The bar joins the frame's stamp, its origin, its total length in bytes and its framing
        // info; only the field names follow the language.
        EXPECT_EQ(shown_text("reception_bar"),
                  QStringLiteral("%1: 2026-09-06 14:03:22 UTC | %2: AGWPE-RAW:P0 | %3B | %4")
                      .arg(en ? "Last Frame" : "Último Frame", en ? "Origin" : "Origem")
                      .arg(frame.total_length)
                      .arg(qs(frame.framing_info)));
        // The label name is streamed into the failure message, so a mismatch names the card.
        for (std::size_t i = 0; i < std::size(CARD_LABELS); ++i)
            EXPECT_EQ(shown_text(CARD_LABELS[i]), c.cards[static_cast<qsizetype>(i)])
                << CARD_LABELS[i];
        EXPECT_EQ(shown_text("lbl_framing_status"),
                  QStringLiteral("📡 Framing: %1  •  %2: %3B  •  Beacon: #%4")
                      .arg(qs(frame.framing_info), en ? "Size" : "Tamanho")
                      .arg(frame.total_length)
                      .arg(c.values.beacon_id));
        const BeaconTelemetry& tel = *frame.telemetry;
        // Each telemetry frame adds one plot point, so after `count` frames there are `count`
        // points. The newest point carries the clock part of the UTC stamp and the frame's own
        // telemetry values.
        ASSERT_EQ(plot_points().size(), static_cast<std::size_t>(count));
        EXPECT_EQ(plot_points().back(), (PlotPoint{"14:03:22", tel.battery_v, tel.rssi,
                                                   tel.uptime_sec, tel.uptime_hrs, tel.beacon_id}));
    }
}

TEST_F(FrameIntake, PlotPointTakesTheClockTimeOfTheUtcStampElseOfTheLocalOne) {
    struct Case {
        const char* utc;
        const char* local;
        const char* label;
    };
    // In the third case the UTC stamp has no separate clock part, so the local stamp's clock time
    // is used. With both stamps empty the label is "Now".
    const Case cases[] = {
        {"2026-09-06 14:03:22 UTC", "2026-09-06 11:03:22 Local", "14:03:22"},
        {"", "2026-09-06 11:03:22 Local", "11:03:22"},
        {"20260906T140322Z", "2026-09-06 11:03:22", "11:03:22"},
        {"", "", "Now"},
    };
    for (const auto& c : cases) {
        DecodedFrame frame = beacon_frame(typical_beacon());
        frame.timestamp_utc = c.utc;
        frame.timestamp_local = c.local;
        window->_handle_new_frame(frame);
        EXPECT_EQ(plot_points().back().time, c.label) << c.utc << " / " << c.local;
    }
}

// The frame is parsed with English, yet the box gets the report formatted again in the window's
// language. Each report is followed by a blank line.
TEST_F(FrameIntake, LogBoxGetsTheReportInTheWindowsLanguage) {
    window->_apply_language("pt");
    const QString before = log_box();
    const DecodedFrame frame = parse_talvori_frame(
        tools::ax25_ui_frame("CQ", "QT7KNX", tools::beacon_payload(typical_beacon())),
        "AGWPE-RAW:P0", test_time(), "en");
    window->_handle_new_frame(frame);
    EXPECT_EQ(log_box(), before + qs(format_talvori_log(frame, "pt")) + "\n\n");
}

// The bar starts grey and stays grey when the language changes. The first frame turns it blue, and
// only the reset turns it grey again.
TEST_F(FrameIntake, ReceptionBarTurnsBlueWithTheFirstFrameAndGreyWithTheReset) {
    EXPECT_TRUE(reception_bar_in("#94A3B8"));
    window->_apply_language("pt");
    EXPECT_TRUE(reception_bar_in("#94A3B8"));
    EXPECT_EQ(shown_text("reception_bar"), qs(t("pt", "reception_empty")));

    window->_handle_new_frame(beacon_frame(typical_beacon()));
    EXPECT_TRUE(reception_bar_in("#38BDF8"));
    EXPECT_FALSE(reception_bar_in("#94A3B8"));
    window->_apply_language("en");
    EXPECT_TRUE(reception_bar_in("#38BDF8"));

    window->_reset_all_session_data();
    EXPECT_TRUE(reception_bar_in("#94A3B8"));
    EXPECT_EQ(shown_text("reception_bar"), qs(t("en", "reception_empty")));
}

// One frame is taken in before the language changes, so the frame-derived texts already exist when
// the titles are relabelled.
TEST_F(FrameIntake, LanguageChangeAfterAFrameRelabelsOnlyTheTitles) {
    window->_handle_new_frame(beacon_frame(typical_beacon()));
    QStringList before = dashboard_texts();
    window->_apply_language("pt");
    const QStringList after = dashboard_texts();

    // The counter and the four titles follow the language; every other text keeps its words.
    for (const int i : {0, 2, 5, 8, 11}) before[i] = after[i];
    EXPECT_EQ(after, before);
    EXPECT_EQ(shown_text("pkt_counter_lbl"), "Pacotes: 1");
    EXPECT_EQ(shown_text("lbl_card_bat_title"), qs(t("pt", "card_bat_title")));
    // The uptime and status sub-lines keep the English words they got with the frame.
    EXPECT_EQ(shown_text("card_uptime_sub"), "5.400 seconds");
    EXPECT_EQ(shown_text("card_status_sub"), "Reboots: 3 | Cmds: 7");
    EXPECT_EQ(shown_text("t_lbl"), qs(t("pt", "plot_title")));
    EXPECT_EQ(shown_text("chk_bat"), qs(t("pt", "plot_bat")));
    EXPECT_EQ(plot_points().size(), 1u);
}

// A frame without telemetry moves the counter, the reception bar and the log box. Cards, sensor
// row and plot keep what they had.
TEST_F(FrameIntake, FrameWithoutTelemetryMovesOnlyCounterBarAndLog) {
    struct Case {
        const char* name;
        bool telemetry_first;
    };
    for (const Case c : {Case{"after one with telemetry", true}, Case{"first of all", false}}) {
        SCOPED_TRACE(c.name);
        // The reset at the start of each case makes the counter read 2 after a telemetry frame and
        // 1 otherwise.
        window->_reset_all_session_data();
        if (c.telemetry_first) window->_handle_new_frame(beacon_frame(typical_beacon()));
        const QStringList before = dashboard_texts();
        const DecodedFrame foreign = foreign_frame();
        ASSERT_FALSE(foreign.telemetry);
        window->_handle_new_frame(foreign);

        const QStringList after = dashboard_texts();
        EXPECT_EQ(after[0], QStringLiteral("Packets: %1").arg(c.telemetry_first ? 2 : 1));
        EXPECT_TRUE(after[1].contains("| Origin: KISS-TCP | ")) << after[1].toStdString();
        EXPECT_TRUE(reception_bar_in("#38BDF8"));
        // mid(2) skips the counter and the bar, which are the only texts expected to change.
        EXPECT_EQ(after.mid(2), before.mid(2));
        EXPECT_EQ(plot_points().size(), c.telemetry_first ? 1u : 0u);
        EXPECT_TRUE(log_box().endsWith(qs(format_talvori_log(foreign, "en")) + "\n\n"));

        // A frame has been taken in: the language no longer touches the bar or the sub-lines.
        window->_apply_language("pt");
        EXPECT_EQ(shown_text("reception_bar"), after[1]);
        EXPECT_EQ(shown_text("card_uptime_sub"), after[10]);
        EXPECT_EQ(shown_text("lbl_framing_status"), after[14]);
        window->_apply_language("en");
    }
    // The last case reset the window and took in only the foreign frame, so the cards still show
    // their placeholders.
    EXPECT_EQ(shown_text("card_bat_val"), "-- V");
    EXPECT_EQ(shown_text("card_uptime_sub"), "-- seconds");
}

TEST_F(FrameIntake, ResetAfterYesEmptiesEverythingAndCountsAgainFromOne) {
    window->_handle_new_frame(beacon_frame(typical_beacon()));
    window->_handle_new_frame(hex_frame(FULL_TEST_FRAME));
    window->_apply_language("pt");
    // One "yes" is queued for the confirmation dialog the reset button raises.
    dialogs->answers.push_back(true);
    find<QPushButton>("btn_reset_all")->click();

    ASSERT_EQ(dialogs->questions.size(), 1u);
    EXPECT_EQ(dialogs->questions[0], qs(t("pt", "confirm_reset_msg")));
    EXPECT_EQ(window->received_frames_count, 0);
    EXPECT_EQ(shown_text("pkt_counter_lbl"), "Pacotes: 0");
    EXPECT_EQ(shown_text("reception_bar"), qs(t("pt", "reception_empty")));
    const char* sub_keys[] = {"card_bat_sub", "card_mode_sub", "card_uptime_sub",
                              "card_status_sub"};
    const char* empty_values[] = {"-- V", "--", "-- h", "-- dBm"};
    for (int i = 0; i < 4; ++i) {
        // The placeholders differ per card: the mode card shows a bare "--", and the status card's
        // value shows "-- dBm".
        EXPECT_EQ(shown_text(CARD_LABELS[2 * i]), empty_values[i]);
        EXPECT_EQ(shown_text(CARD_LABELS[2 * i + 1]), qs(t("pt", sub_keys[i])));
    }
    EXPECT_EQ(shown_text("lbl_framing_status"), qs(t("pt", "framing_status_default")));
    EXPECT_EQ(shown_text("scard_sun_val"), "--");
    EXPECT_EQ(shown_text("sensor_row_9_illum"), "--");
    EXPECT_TRUE(plot_points().empty());
    EXPECT_EQ(shown_text("pts_lbl"), "0 frames");

    const QString box = log_box();
    const QString header = find<LogPage>("tab_log")->_get_initial_log_message();
    // The header carries the present second: compare all but its session line.
    EXPECT_EQ(box.section('\n', 0, 1), header.section('\n', 0, 1));
    EXPECT_EQ(box.section('\n', 3, 8), header.section('\n', 3, 8));
    // The notice is the last thing in the box. It carries a bracketed clock time and is followed
    // by a blank line.
    EXPECT_TRUE(
        QRegularExpression(R"(\n\n\[\d\d:\d\d:\d\d\] \[\*\] Todos os dados da sessão foram )"
                           R"(reiniciados pelo usuário\.\n\n$)")
            .match(box)
            .hasMatch())
        << box.toStdString();

    // After the reset the counter starts again from 1, not from the count before it.
    window->_handle_new_frame(beacon_frame(typical_beacon()));
    EXPECT_EQ(shown_text("pkt_counter_lbl"), "Pacotes: 1");
}

TEST_F(FrameIntake, ResetNoticeInEnglish) {
    window->_reset_all_session_data();
    EXPECT_TRUE(QRegularExpression(R"(\n\n\[\d\d:\d\d:\d\d\] \[\*\] All session data was reset by )"
                                   R"(user\.\n\n$)")
                    .match(log_box())
                    .hasMatch())
        << log_box().toStdString();
}

TEST_F(FrameIntake, ResetAfterNoChangesNothing) {
    window->_handle_new_frame(beacon_frame(typical_beacon()));
    const QStringList texts = dashboard_texts();
    const QString box = log_box();
    // With no answer queued, the dialog's answer is taken as "no", so nothing may change.
    find<QPushButton>("btn_reset_all")->click();  // no answer queued: "no"
    EXPECT_EQ(dialogs->questions.size(), 1u);
    EXPECT_EQ(dashboard_texts(), texts);
    EXPECT_EQ(log_box(), box);
    EXPECT_EQ(window->received_frames_count, 1);
}

TEST_F(FrameIntake, AutoSaveAppendsEachReportToTheFileOfTheMoment) {
    const DecodedFrame beacon = beacon_frame(typical_beacon());
    const DecodedFrame foreign = foreign_frame();
    window->_handle_new_frame(beacon);
    window->_apply_language("pt");
    window->_handle_new_frame(foreign);
    // Each report is appended in the language the window had when its frame arrived, followed by a
    // blank line.
    const std::string first =
        format_talvori_log(beacon, "en") + "\n\n" + format_talvori_log(foreign, "pt") + "\n\n";
    EXPECT_EQ(file_bytes(auto_log()).toStdString(), first);

    // A path typed into the settings entry counts from the next frame on, saved or not.
    const QString typed = dir.filePath("typed.log");
    // The spaces around the path are trimmed. The typed path takes effect on the next frame
    // without being saved, and the automatic file gets nothing more.
    find<QLineEdit>("entry_log_file")->setText("  " + typed + " ");
    window->_handle_new_frame(beacon);
    EXPECT_EQ(file_bytes(typed).toStdString(), format_talvori_log(beacon, "pt") + "\n\n");
    EXPECT_EQ(file_bytes(auto_log()).toStdString(), first);

    // After the switch is clicked, the next frame adds nothing to the typed file.
    find<QAbstractButton>("auto_save_switch")->click();
    window->_handle_new_frame(beacon);
    EXPECT_EQ(file_bytes(typed).toStdString(), format_talvori_log(beacon, "pt") + "\n\n");
}

// A failing log file is told once on standard output, not once a frame, and again only after it
// has worked in between; the frames go on to everything else.
TEST_F(FrameIntake, AutoSaveFailureIsOneLineOnStandardOutputAndTheFrameGoesOn) {
    const DecodedFrame beacon = beacon_frame(typical_beacon());
    // The "missing" directory does not exist, so opening this file fails.
    find<QLineEdit>("entry_log_file")->setText(dir.filePath("missing/talvori1_telemetry.log"));
    ::testing::internal::CaptureStdout();
    window->_handle_new_frame(beacon);
    window->_handle_new_frame(beacon);
    find<QLineEdit>("entry_log_file")->setText(dir.filePath("works.log"));
    window->_handle_new_frame(beacon);
    find<QLineEdit>("entry_log_file")->setText(dir.filePath("missing/again.log"));
    window->_handle_new_frame(beacon);
    // Four frames give two lines. The first failure prints, the second repeat is silent, works.log
    // succeeds and so re-arms the message, and the last failure prints again.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "Erro ao salvar log: No such file or directory\n"
              "Erro ao salvar log: No such file or directory\n");
    EXPECT_EQ(file_bytes(dir.filePath("works.log")).toStdString(),
              format_talvori_log(beacon, "en") + "\n\n");
    EXPECT_EQ(shown_text("card_bat_val"), "3.700 V");
    // All four frames were counted despite the failed writes.
    EXPECT_EQ(shown_text("pkt_counter_lbl"), "Packets: 4");
    EXPECT_TRUE(log_box().endsWith("\n\n"));
}

TEST_F(FrameIntake, RecordedFramesCarryTheirRecordedTime) {
    // A recording from the resources directory is decoded, and every frame it yields is handed to
    // the window in order.
    const FileRead kss =
        read_file_bytes(TALVORI_SOURCE_DIR "/resources/2026-09-06_qn5rva_portable_talvori-1.kss");
    ASSERT_TRUE(kss.ok) << kss.error;
    std::vector<DecodedFrame> frames;
    ASSERT_TRUE(decode_recording("pass.kss", kss.bytes, "en", true,
                                 [&](const DecodedFrame& f) { frames.push_back(f); }));
    ASSERT_FALSE(frames.empty());
    for (const DecodedFrame& f : frames) window->_handle_new_frame(f);

    EXPECT_EQ(shown_text("pkt_counter_lbl"), QStringLiteral("Packets: %1").arg(frames.size()));
    EXPECT_TRUE(shown_text("reception_bar")
                    .startsWith("Last Frame: " + qs(frames.back().timestamp_utc) + " | "));
    // The last frame's stamp differs from the test clock, so the bar shows the recorded time, not
    // the moment of intake.
    EXPECT_NE(frames.back().timestamp_utc, format_time_utc(test_time()));
    ASSERT_EQ(plot_points().size(), frames.size());
    // The second space-separated field of each recorded UTC stamp is its clock time, which the
    // matching plot point must carry.
    for (std::size_t i = 0; i < frames.size(); ++i)
        EXPECT_EQ(qs(plot_points()[i].time), qs(frames[i].timestamp_utc).section(' ', 1, 1));
}

TEST_F(FrameIntake, BurstDrawsThePlotOnceWithTheSamePicture) {
    std::vector<DecodedFrame> frames;
    // Thirty beacons with varied values and stamps 14 s apart. Battery runs 3600 to 3702 mV (3600
    // + 17*(i%7)), and every fifth frame has rssi 0.
    for (int i = 0; i < 30; ++i) {
        tools::BeaconValues v = typical_beacon();
        v.beacon_id = static_cast<std::uint8_t>(i);
        v.battery_mv = static_cast<std::uint16_t>(3600 + 17 * (i % 7));
        v.rssi = static_cast<std::uint8_t>(i % 5 == 0 ? 0 : 60 + i);
        v.uptime_sec = 5400 + 60 * static_cast<std::uint32_t>(i);
        frames.push_back(beacon_frame(v, test_time() + std::chrono::seconds(14 * i)));
    }
    window->show();
    auto* plot = find<TelemetryMultiPlotView>("telemetry_plot");
    // Drawing starts only once no resize is pending, so both runs draw on a canvas of the same
    // size and their pictures can be compared.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !plot->resize_pending(); }, 5000));
    for (const DecodedFrame& f : frames) window->_handle_new_frame(f);
    const std::vector<HoverTarget> one_by_one = plot->drawn_points();
    const QImage picture = find<PlotCanvas>("canvas")->picture().toImage();
    // The plot draws three targets per frame, 90 for 30 frames.
    ASSERT_EQ(one_by_one.size(), 3 * frames.size());

    // The reset empties the plot before the same frames are fed again inside a burst.
    window->_reset_all_session_data();
    {
        TalvoriApp::FrameBurst burst(*window);
        for (const DecodedFrame& f : frames) window->_handle_new_frame(f);
        EXPECT_TRUE(plot->drawn_points().empty());  // nothing drawn yet
    }
    EXPECT_EQ(shown_text("pkt_counter_lbl"), "Packets: 30");
    EXPECT_EQ(plot->drawn_points(), one_by_one);
    EXPECT_EQ(find<PlotCanvas>("canvas")->picture().toImage(), picture);
}

// What the window shows of the frames taken in: every named label, the reception bar's colour,
// the plot's points, the log box, what its copy button gives and the automatic log file.
struct WindowView {
    // Holds every named label as "name: text", so labels anywhere in the window are compared in
    // one list.
    QStringList labels;
    QString reception_style;
    std::size_t plot_points = 0;
    QString log_box;
    QString copied;
    QByteArray log_file;
    // The defaulted equality is unused below; the fields are compared one by one so a failure
    // names the part that differs.
    bool operator==(const WindowView&) const = default;
};

TEST_F(FrameIntake, BurstEndsShowingExactlyWhatFrameByFrameShows) {
    tools::BeaconValues other = typical_beacon();
    other.beacon_id = 40;
    other.battery_mv = 3550;
    other.uptime_sec = 200000;
    // Sensor samples are altered so the sensor page changes between this frame and
    // typical_beacon's.
    other.samples[0].gss_a = 812;
    other.samples[2].illum = {9, 8, 7};
    DecodedFrame without_samples = beacon_frame(typical_beacon());
    // Clearing the samples tests a beacon that carries telemetry without any sensor rows.
    without_samples.telemetry->samples.clear();
    const QString status = QStringLiteral("[12:00:00] [*] Connected to 127.0.0.1:8100\n");
    struct Case {
        const char* name;
        std::vector<DecodedFrame> frames;
    };
    const Case cases[] = {
        {"beacons, then a frame without telemetry",
         {beacon_frame(typical_beacon()), beacon_frame(other), foreign_frame()}},
        {"a beacon without samples after one with", {beacon_frame(other), without_samples}},
        {"a report the box reads back changed, last", {beacon_frame(other), awkward_text_frame()}},
    };
    // Each run starts alike: session reset, log box cleared and the automatic file removed, so a
    // burst run and a one-by-one run can be compared.
    const auto view_after = [&](const Case& c, bool burst) {
        window->_reset_all_session_data();
        find<QPushButton>("btn_clear_log")->click();
        QFile::remove(auto_log());
        {
            // The burst is held only when requested and ends at the close of this block, before
            // the view is read.
            std::optional<TalvoriApp::FrameBurst> held;
            if (burst) held.emplace(*window);
            for (const DecodedFrame& f : c.frames) {
                window->_handle_new_frame(f);
                // A status line of the link between two frames keeps its place in the log box.
                find<LogPage>("tab_log")->_append_log(status);
            }
        }
        WindowView view;
        // Labels without an object name are skipped, since nothing could tell them apart in the
        // list.
        for (const QLabel* label : window->findChildren<QLabel*>())
            if (!label->objectName().isEmpty())
                view.labels << label->objectName() + ": " + label->text();
        view.reception_style = find<QLabel>("reception_bar")->styleSheet();
        view.plot_points = plot_points().size();
        view.log_box = log_box();
        find<QPushButton>("btn_copy_log")->click();
        view.copied = dialogs->clipboard;
        view.log_file = file_bytes(auto_log());
        return view;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WindowView one_by_one = view_after(c, false);
        // This checks that the one-by-one run really took in every frame of the case, so the burst
        // comparison is not between two empty views.
        EXPECT_TRUE(one_by_one.labels.contains("pkt_counter_lbl: Packets: " +
                                               QString::number(c.frames.size())));
        const WindowView burst = view_after(c, true);
        EXPECT_EQ(burst.labels, one_by_one.labels);
        EXPECT_EQ(burst.reception_style, one_by_one.reception_style);
        EXPECT_EQ(burst.plot_points, one_by_one.plot_points);
        EXPECT_EQ(burst.log_box, one_by_one.log_box);
        EXPECT_EQ(burst.copied, one_by_one.copied);
        EXPECT_EQ(burst.log_file, one_by_one.log_file);
    }
}

}  // namespace
}  // namespace talvori
