/*
 * These tests drive the main window's sensors tab through the window fixture. Frames decoded from
 * hex are handed to the window, and the cards are read back as shown text. The CSV export is
 * started by its button after a path is queued in the scripted dialogs, then the written file is
 * read back line by line. SetUp must open the window before the page is looked up.
 */
#include "sensors_page.hpp"

#include <QPushButton>

#include "frames.hpp"
#include "refused_save.hpp"
#include "save_request.hpp"
#include "window_fixture.hpp"

namespace talvori {
namespace {

// Nine columns: sample number, time, four sun channels, Earth X and Y, and the illumination list.
const QString CSV_HEADER =
    QStringLiteral("#;Time_s;Sun_GSS_A;Sun_GSS_B;Sun_GSS_C;Sun_GSS_D;Earth_X;Earth_Y;Illum_ESS");

// A sample row without data: every cell after the number is "--".
QString empty_row(int n) {
    return QStringLiteral("%1;--;--;--;--;--;--;--;--").arg(n);
}

class SensorPage : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        open_window();
        page = find<SensorsPage>("tab_sensors");
    }

    // The export's lines, each without its line feed; the file must end with one.
    QStringList exported_lines() {
        // The scripted dialog answers the save dialog with this queued path. If the export writes
        // nothing, the file cannot be opened and an empty list is returned.
        const QString path = dir.filePath("sensors.csv");
        dialogs->paths.push_back(path);
        find<QPushButton>("btn_export_sens")->click();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) return {};
        QString text = QString::fromUtf8(file.readAll());
        EXPECT_TRUE(text.endsWith('\n'));
        // Dropping the final line feed keeps split() from adding an empty last element.
        text.chop(1);
        return text.split('\n');
    }

    // Value and sub-line of the sun, Earth and illumination cards, in that order.
    QStringList cards() const {
        return {shown_text("scard_sun_val"),   shown_text("scard_sun_sub"),
                shown_text("scard_earth_val"), shown_text("scard_earth_sub"),
                shown_text("scard_illum_val"), shown_text("scard_illum_sub")};
    }

    SensorsPage* page = nullptr;
};

// Both frames go through the same window, so the second replaces the first. Nine samples give the
// header plus nine rows. The sun value 1198 is the largest channel over all samples (sample 9),
// while its sub-line names sample 1.
TEST_F(SensorPage, BuiltInFramesFillCardsTableAndExport) {
    struct Case {
        const char* name;
        std::string_view hex;
        QStringList cards;
        QString first_row, last_row;
    };
    const Case cases[] = {
        {"test vector",
         FULL_TEST_FRAME,
         {"1198 ADC", "Sample #1: [1024, 850, 210, 45]", "X=120, Y=84", "Earth Vector Center",
          "[255, 240, 180]", "ESS Illumination Channels"},
         "1;3590;1024;850;210;45;120;84;[255, 240, 180]",
         "9;0;1198;783;134;85;140;67;[248, 248, 188]"},
        {"LEOP frame",
         REAL_LEOP_FRAME,
         {"0 ADC", "Sample #1: [0, 0, 0, 0]", "X=0, Y=0", "Earth Vector Center", "[0, 0, 0]",
          "ESS Illumination Channels"},
         "1;0;0;0;0;0;0;0;[0, 0, 0]",
         "9;0;0;0;0;0;0;0;[0, 0, 0]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window->_handle_new_frame(hex_frame(c.hex));
        EXPECT_EQ(cards(), c.cards);
        const QStringList lines = exported_lines();
        ASSERT_EQ(lines.size(), 10);
        EXPECT_EQ(lines[0], CSV_HEADER);
        EXPECT_EQ(lines[1], c.first_row);
        EXPECT_EQ(lines[9], c.last_row);
        ASSERT_FALSE(dialogs->messages.empty());
        EXPECT_EQ(dialogs->messages.back().kind, MessageKind::info);
        EXPECT_EQ(dialogs->messages.back().title, "Talvori-1");
        EXPECT_EQ(dialogs->messages.back().text,
                  "Sensor data exported successfully to:\n" + dir.filePath("sensors.csv"));
    }
    // Every number cell of the LEOP frame reads "0".
    for (int r = 1; r <= 9; ++r)
        EXPECT_EQ(exported_lines()[r], QStringLiteral("%1;0;0;0;0;0;0;0;[0, 0, 0]").arg(r));
}

// Even before any frame the table holds nine rows. The name pattern allows one exact name, so the
// time stamp must come out the same on every run.
TEST_F(SensorPage, ExportBeforeAnyFrameWritesEmptyRows) {
    QStringList expected{CSV_HEADER};
    for (int r = 1; r <= 9; ++r) expected << empty_row(r);
    EXPECT_EQ(exported_lines(), expected);

    test::expect_save_request(
        dialogs->file_requests.back(),
        {"Export Attitude Sensors", {"CSV File (*.csv)", "Text File (*.txt)"}, "csv", {}},
        R"(^talvori1_sensores_20260314_061050\.csv$)");
}

// With no path queued the export is cancelled without any message. A directory path makes it fail
// with exactly one error, and the cards are left untouched.
TEST_F(SensorPage, ExportCancelledOrFailingLeavesThePage) {
    window->_handle_new_frame(hex_frame(FULL_TEST_FRAME));
    const QStringList shown = cards();
    find<QPushButton>("btn_export_sens")->click();  // no path queued: cancelled
    EXPECT_TRUE(dialogs->messages.empty());

    dialogs->paths.push_back(dir.path());  // a directory cannot be written as a file
    find<QPushButton>("btn_export_sens")->click();
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].kind, MessageKind::error);
    EXPECT_EQ(dialogs->messages[0].title, "Error");
    EXPECT_FALSE(dialogs->messages[0].text.isEmpty());
    EXPECT_EQ(cards(), shown);
}

// The shared check is skipped where a tmpfs cannot be mounted.
TEST_F(SensorPage, RefusedExportKeepsTheOldFile) {
    window->_handle_new_frame(hex_frame(FULL_TEST_FRAME));
    expect_refused_saves_keep_the_old_file(*dialogs, find<QPushButton>("btn_export_sens"));
}

TEST_F(SensorPage, ExportInPortugueseAsksAndAnswersInPortuguese) {
    window->_apply_language("pt");
    exported_lines();
    EXPECT_EQ(dialogs->file_requests.back().title, "Exportar Sensores de Atitude");
    EXPECT_EQ(dialogs->messages.back().text,
              "Dados dos sensores exportados com sucesso:\n" + dir.filePath("sensors.csv"));
}

// Three samples are passed straight to the page. Raising the third one's channel to 4000 makes it
// the sun value, so the maximum is taken over the given samples only. Rows 4 to 9 come out empty.
TEST_F(SensorPage, ShorterSampleListsEmptyTheRowsBeyond) {
    const DecodedFrame frame = hex_frame(FULL_TEST_FRAME);
    ASSERT_TRUE(frame.telemetry);
    std::vector<SensorSample> samples = frame.telemetry->samples;
    ASSERT_EQ(samples.size(), 9u);
    samples.resize(3);
    samples[2].gss_b = 4000;  // the largest channel is searched in the samples given only
    page->_update_sensor_view(samples);
    EXPECT_EQ(shown_text("scard_sun_val"), "4000 ADC");
    QStringList lines = exported_lines();
    ASSERT_EQ(lines.size(), 10);
    EXPECT_EQ(lines[1], "1;3590;1024;850;210;45;120;84;[255, 240, 180]");
    EXPECT_TRUE(lines[3].startsWith("3;")) << lines[3].toStdString();
    EXPECT_NE(lines[3], empty_row(3));
    for (int r = 4; r <= 9; ++r) EXPECT_EQ(lines[r], empty_row(r));

    // None at all: the cards stay, every row is emptied.
    const QStringList shown = cards();
    // An empty list leaves the cards as shown but empties every table row.
    page->_update_sensor_view({});
    EXPECT_EQ(cards(), shown);
    lines = exported_lines();
    for (int r = 1; r <= 9; ++r) EXPECT_EQ(lines[r], empty_row(r));
}

// Titles and headings follow each language change, but a sub-line keeps the language it was
// written in until a frame or a reset rewrites it. The "#" column never changes. A reset in
// Portuguese restores "--" values with Portuguese sub-lines.
TEST_F(SensorPage, LanguageRelabelsTitlesWhileSubLinesKeepTheirWords) {
    // Before any frame: the first sub-lines stay in the language of construction.
    window->_apply_language("pt");
    EXPECT_EQ(shown_text("scard_earth_sub"), qs(t("en", "scard_earth_sub")));
    EXPECT_EQ(shown_text("lbl_sensors_header"), qs(t("pt", "sensors_header")));

    window->_handle_new_frame(hex_frame(FULL_TEST_FRAME));
    EXPECT_EQ(shown_text("scard_earth_sub"), "Centro Vetor Terra");
    EXPECT_EQ(shown_text("scard_illum_sub"), "Canais Iluminação ESS");
    window->_apply_language("en");
    for (const auto& [name, key] : {std::pair{"lbl_sensors_header", "sensors_header"},
                                    {"btn_export_sens", "sensors_export_btn"},
                                    {"lbl_scard_sun_title", "scard_sun_title"},
                                    {"lbl_scard_earth_title", "scard_earth_title"},
                                    {"lbl_scard_illum_title", "scard_illum_title"},
                                    {"lbl_sensors_table_header", "sensors_table_header"},
                                    {"lbl_col_time", "col_time"},
                                    {"lbl_col_illum", "col_illum"}})
        EXPECT_EQ(shown_text(name), qs(t("en", key))) << name;
    EXPECT_EQ(shown_text("lbl_col_num"), "#");
    EXPECT_EQ(shown_text("scard_earth_sub"), "Centro Vetor Terra");
    EXPECT_EQ(shown_text("scard_sun_val"), "1198 ADC");

    window->_apply_language("pt");
    window->_reset_all_session_data();
    EXPECT_EQ(cards(),
              QStringList({"--", qs(t("pt", "scard_sun_sub")), "--", qs(t("pt", "scard_earth_sub")),
                           "--", qs(t("pt", "scard_illum_sub"))}));
}

}  // namespace
}  // namespace talvori
