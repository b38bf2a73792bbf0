/*
 * Builds the attitude-sensor page: a header strip with the export button, three value cards and a
 * fixed nine-row table whose QLabel cells are made once and kept in sensor_rows.
 * _update_sensor_view and _reset_sensor_view only rewrite label texts, and relabel rewrites the
 * translated titles. The export reads the texts back from those labels through shown_rows, so the
 * CSV holds what is on screen, "--" in empty rows included. The table sits in its own sideways
 * scroller so a narrow window does not widen the whole page.
 */
#include "sensors_page.hpp"

#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "buttons.hpp"
#include "labels.hpp"
#include "padded.hpp"
#include "palette.hpp"
#include "scroll_page.hpp"
#include "style.hpp"
#include "tight_layout.hpp"
#include "user_file.hpp"
#include "value_card.hpp"

namespace talvori {
namespace {

constexpr int COLUMN_NUM_WIDTH = 40;
// Widths of the value columns, in SensorCell order.
constexpr std::array<int, SensorCell::count> CELL_WIDTHS{90, 95, 95, 95, 95, 75, 75, 170};
// Suffixes for the object names of column titles and cells, in SensorCell order; the earth X cell
// of the third row is named "sensor_row_3_e_x".
constexpr const char* CELL_NAMES[SensorCell::count]{"time", "g_a", "g_b", "g_c",
                                                    "g_d",  "e_x", "e_y", "illum"};
// Titles for g_a through e_y only, indexed by c - SensorCell::g_a; the time and illumination
// titles are translated and come from relabel instead.
constexpr const char* FIXED_TITLES[]{"Sun GSS-A", "Sun GSS-B", "Sun GSS-C",
                                     "Sun GSS-D", "Earth X",   "Earth Y"};
constexpr int TABLE_TEXT_PX = 11;

const CardLook SENSOR_CARD{
    colour::SLATE_850, QMargins(4, 2, 4, 2), QMargins(10, 6, 10, 6), 16, 1, 1};

QFrame* make_frame(const QString& name, const char* rules, QWidget* parent) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(name);
    set_style(frame, QString::fromLatin1(rules));
    return frame;
}

// A table label of a fixed width, its text centred, with the margins of a table cell.
QLabel* add_table_label(QHBoxLayout* row, const QString& name, const QString& text, int width,
                        bool bold, const char* colour) {
    QLabel* label = make_label(name, TABLE_TEXT_PX, bold, colour, row->parentWidget());
    label->setText(text);
    label->setFixedWidth(width);
    label->setAlignment(Qt::AlignCenter);
    row->addLayout(padded(label, 2, 3, 2, 3));
    return label;
}

// The table keeps its column widths: where the page is narrower than the table, the table
// scrolls sideways on its own instead of widening the whole page.
QScrollArea* sideways_scroller(QWidget* table, QWidget* parent) {
    QScrollArea* scroller = make_scroll_area(QStringLiteral("sensors_table_scroll"), parent);
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setWidget(table);
    QScrollBar* bar = scroller->horizontalScrollBar();
    // Polishing first lets the style act on the bar, so the height read from sizeHint on the next
    // line is the styled one.
    bar->ensurePolished();
    // Room for the table and, below it, for the scroll bar when it shows.
    scroller->setFixedHeight(table->sizeHint().height() + bar->sizeHint().height());
    return scroller;
}

}  // namespace

SensorsPage::SensorsPage(const Language& language, Dialogs& dialogs, WallClock clock,
                         QWidget* parent)
    : Page("tab_sensors", language, parent), dialogs_(dialogs), clock_(std::move(clock)) {
    QWidget* inner = make_scroll_page(this, "sensors", 4).inner;
    auto* column = tight_layout<QVBoxLayout>(inner);
    column->addLayout(padded(build_header_strip(), 4, 2, 4, 6));
    column->addLayout(padded(build_cards(), 2, 2, 2, 2));
    lbl_sensors_table_header =
        make_label("lbl_sensors_table_header", 12, true, colour::SLATE_400, inner);
    lbl_sensors_table_header->setWordWrap(true);
    column->addLayout(padded(lbl_sensors_table_header, 6, 8, 6, 3));
    // build_table fills sensor_rows; the scroller takes over the table as its widget.
    column->addLayout(padded(sideways_scroller(build_table(), inner), 4, 2, 4, 2));
    column->addStretch(1);

    // Connected only after build_header_strip, which creates btn_export_sens.
    connect(btn_export_sens, &QPushButton::clicked, this, &SensorsPage::_export_sensors_csv);
}

QWidget* SensorsPage::build_header_strip() {
    auto* strip =
        make_frame("sensors_header_strip", "background: @SLATE_800; border-radius: 8px;", this);
    auto* row = tight_layout<QHBoxLayout>(strip);
    lbl_sensors_header = make_label("lbl_sensors_header", 13, true, colour::SKY_400, strip);
    lbl_sensors_header->setWordWrap(true);
    btn_export_sens = make_button("btn_export_sens",
                                  {.colour = colour::EMERALD_600,
                                   .hover = colour::EMERALD_700,
                                   .min_width = 170,
                                   .height = 26,
                                   .font_px = 11,
                                   .bold = true},
                                  strip);
    // Stretch factor 1 gives the spare width to the header text, keeping the button at its own
    // size on the right.
    row->addLayout(padded(lbl_sensors_header, 12, 8, 12, 8), 1);
    row->addLayout(padded(btn_export_sens, 10, 8, 10, 8));
    return strip;
}

CardLabels SensorsPage::make_scard(QGridLayout* grid, int col, const char* name,
                                   const QString& title, const QString& v_init,
                                   const QString& sub_init, const char* color) {
    return make_value_card(grid, col, SENSOR_CARD, name, title, v_init, sub_init, color);
}

QWidget* SensorsPage::build_cards() {
    const auto [row, grid] = make_card_row("sensors_card_row", this);
    // Each card starts with "--" as value and its translated sub-line, the same state
    // _reset_sensor_view returns to; assign_to stores the three labels in the members that relabel
    // and the update methods use.
    make_scard(grid, 0, "scard_sun", t("scard_sun_title"), EMPTY_CELL, t("scard_sun_sub"),
               colour::AMBER_400)
        .assign_to(lbl_scard_sun_title, scard_sun_val, scard_sun_sub);
    make_scard(grid, 1, "scard_earth", t("scard_earth_title"), EMPTY_CELL, t("scard_earth_sub"),
               colour::SKY_400)
        .assign_to(lbl_scard_earth_title, scard_earth_val, scard_earth_sub);
    make_scard(grid, 2, "scard_illum", t("scard_illum_title"), EMPTY_CELL, t("scard_illum_sub"),
               colour::EMERALD_500)
        .assign_to(lbl_scard_illum_title, scard_illum_val, scard_illum_sub);
    return row;
}

QWidget* SensorsPage::build_table() {
    auto* box = make_frame("sensors_table", "background: @SLATE_800; border-radius: 8px;", this);
    auto* rows = tight_layout<QVBoxLayout>(box);

    auto* header =
        make_frame("sensors_table_head", "background: @SLATE_900; border-radius: 4px;", box);
    QHBoxLayout* titles = tight_layout<QHBoxLayout>(header);
    lbl_col_num = add_table_label(titles, "lbl_col_num", QStringLiteral("#"), COLUMN_NUM_WIDTH,
                                  true, colour::SLATE_400);
    // The time and illumination titles start with no text; relabel fills them.
    lbl_col_time = add_table_label(titles, "lbl_col_time", {}, CELL_WIDTHS[SensorCell::time], true,
                                   colour::SLATE_400);
    // Relies on the enum order time, g_a, g_b, g_c, g_d, e_x, e_y: c runs over the six fixed
    // columns, giving FIXED_TITLES indexes 0 to 5.
    for (std::size_t c = SensorCell::g_a; c <= SensorCell::e_y; ++c)
        add_table_label(titles, QStringLiteral("lbl_col_%1").arg(CELL_NAMES[c]),
                        QString::fromLatin1(FIXED_TITLES[c - SensorCell::g_a]), CELL_WIDTHS[c],
                        true, colour::SLATE_400);
    lbl_col_illum = add_table_label(titles, "lbl_col_illum", {}, CELL_WIDTHS[SensorCell::illum],
                                    true, colour::SLATE_400);
    // The trailing stretch keeps the fixed-width columns packed to the left; row layouts do the
    // same so cells stay under their titles.
    titles->addStretch(1);
    rows->addLayout(padded(header, 4, 3, 4, 3));

    for (std::size_t r = 0; r < SENSOR_ROW_COUNT; ++r) {
        // Rows alternate in colour: index 0 (shown as #1), 2, 4 and so on get SLATE_850.
        auto* frame = make_frame(QStringLiteral("sensor_row_%1").arg(r + 1),
                                 r % 2 == 0 ? "background: @SLATE_850; border-radius: 4px;"
                                            : "background: @SLATE_800; border-radius: 4px;",
                                 box);
        QHBoxLayout* row = tight_layout<QHBoxLayout>(frame);
        add_table_label(row, QStringLiteral("sensor_row_%1_num").arg(r + 1),
                        QStringLiteral("#%1").arg(r + 1), COLUMN_NUM_WIDTH, true, colour::SKY_400);
        // Collected in SensorCell order, so sensor_rows[r][c] is column c of the row that shows
        // sample r.
        std::array<QLabel*, SensorCell::count> cells{};
        for (std::size_t c = 0; c < SensorCell::count; ++c)
            cells[c] = add_table_label(
                row, QStringLiteral("sensor_row_%1_%2").arg(r + 1).arg(CELL_NAMES[c]), EMPTY_CELL,
                CELL_WIDTHS[c], false, colour::TEXT);
        row->addStretch(1);
        // After the loop sensor_rows holds SENSOR_ROW_COUNT rows; the update, reset and export
        // loops go by its size.
        sensor_rows.push_back(cells);
        rows->addLayout(padded(frame, 4, 1, 4, 1));
    }
    return box;
}

// The six fixed column titles are not touched here, as they carry no translation.
void SensorsPage::relabel() {
    lbl_sensors_header->setText(t("sensors_header"));
    set_caption(btn_export_sens, t("sensors_export_btn"));
    lbl_scard_sun_title->setText(t("scard_sun_title"));
    lbl_scard_earth_title->setText(t("scard_earth_title"));
    lbl_scard_illum_title->setText(t("scard_illum_title"));
    lbl_sensors_table_header->setText(t("sensors_table_header"));
    lbl_col_time->setText(t("col_time"));
    lbl_col_illum->setText(t("col_illum"));
}

// At most nine samples show in the table: with 12 samples rows #1 to #9 show samples 0 to 8, with
// 4 samples rows #5 to #9 get "--". The cards still summarise every sample, so the sun maximum can
// come from a sample not in the table.
void SensorsPage::_update_sensor_view(const std::vector<SensorSample>& samples) {
    // With no samples the cards keep whatever they showed before, while every row falls back to
    // "--".
    if (!samples.empty()) {
        const SensorCardTexts cards = sensor_card_texts(samples);
        scard_sun_val->setText(QString::fromStdString(cards.sun_val));
        scard_sun_sub->setText(QString::fromStdString(cards.sun_sub));
        scard_earth_val->setText(QString::fromStdString(cards.earth_val));
        // The earth and illumination sub-lines use other keys than the card's initial sub-line;
        // _reset_sensor_view puts the initial ones back.
        scard_earth_sub->setText(language_.t("sensors_earth_vector_center"));
        scard_illum_val->setText(QString::fromStdString(cards.illum_val));
        scard_illum_sub->setText(language_.t("sensors_ess_illumination_channels"));
    }
    for (std::size_t r = 0; r < sensor_rows.size(); ++r) {
        if (r < samples.size()) {
            const SensorCellTexts texts = sensor_cell_texts(samples[r]);
            for (std::size_t c = 0; c < SensorCell::count; ++c)
                sensor_rows[r][c]->setText(QString::fromStdString(texts[c]));
        } else {
            for (QLabel* cell : sensor_rows[r]) cell->setText(EMPTY_CELL);
        }
    }
}

// Also restores the cards' sub-lines, which _update_sensor_view replaced.
void SensorsPage::_reset_sensor_view() {
    for (QLabel* value : {scard_sun_val, scard_earth_val, scard_illum_val})
        value->setText(EMPTY_CELL);
    scard_sun_sub->setText(t("scard_sun_sub"));
    scard_earth_sub->setText(t("scard_earth_sub"));
    scard_illum_sub->setText(t("scard_illum_sub"));
    for (const auto& row : sensor_rows)
        for (QLabel* cell : row) cell->setText(EMPTY_CELL);
}

// Reads the labels rather than stored samples, so the export matches the screen, including "--"
// cells and rows.
std::vector<SensorCellTexts> SensorsPage::shown_rows() const {
    std::vector<SensorCellTexts> rows;
    for (const auto& row : sensor_rows) {
        SensorCellTexts texts;
        for (std::size_t c = 0; c < SensorCell::count; ++c) texts[c] = row[c]->text().toStdString();
        rows.push_back(std::move(texts));
    }
    return rows;
}

void SensorsPage::_export_sensors_csv() {
    // The stamp comes from the injected clock_; the pattern puts year first and time after an
    // underscore, so proposed names sort by time.
    const QString stamp = clock_().toString(QStringLiteral("yyyyMMdd_HHmmss"));
    // The CSV is built by the callback from the labels at the moment it runs, not at the moment
    // the button is pressed.
    save_through_dialog(
        dialogs_, this,
        {language_.t("sensors_export_attitude_sensors"),
         {QStringLiteral("CSV File (*.csv)"), QStringLiteral("Text File (*.txt)")},
         QStringLiteral("csv"),
         QStringLiteral("talvori1_sensores_%1.csv").arg(stamp)},
        [this] { return sensors_csv(shown_rows()); },
        language_.t("sensors_sensor_data_exported_successfully"));
}

}  // namespace talvori
