#pragma once
// The attitude-sensor page: three summary cards and the nine-row sample table of the newest
// beacon with telemetry, and the table's export as a CSV file.
#include <array>
#include <vector>

#include "dialogs.hpp"
#include "frame_decoder.hpp"
#include "page.hpp"
#include "sensor_texts.hpp"
#include "wall_clock.hpp"

class QGridLayout;
class QLabel;
class QPushButton;

namespace talvori {

struct CardLabels;

class SensorsPage final : public Page {
    Q_OBJECT
  public:
    // clock: the date in the export's proposed file name.
    SensorsPage(const Language& language, Dialogs& dialogs, WallClock clock, QWidget* parent);

    // Titles, the button and the two named column titles; values and sub-lines keep their
    // texts in whichever language they were written.
    void relabel() override;

    // Cards from the samples (left alone when there are none), then one row per sample and
    // "--" in the rows beyond.
    void _update_sensor_view(const std::vector<SensorSample>& samples);
    void _reset_sensor_view();
    void _export_sensors_csv();

    QLabel* lbl_sensors_header;
    QPushButton* btn_export_sens;
    QLabel* lbl_scard_sun_title;
    QLabel* scard_sun_val;
    QLabel* scard_sun_sub;
    QLabel* lbl_scard_earth_title;
    QLabel* scard_earth_val;
    QLabel* scard_earth_sub;
    QLabel* lbl_scard_illum_title;
    QLabel* scard_illum_val;
    QLabel* scard_illum_sub;
    QLabel* lbl_sensors_table_header;
    QLabel* lbl_col_num;
    QLabel* lbl_col_time;
    QLabel* lbl_col_illum;
    // The value cells of the nine rows, first row first, each in SensorCell order.
    std::vector<std::array<QLabel*, SensorCell::count>> sensor_rows;

  private:
    QWidget* build_header_strip();
    QWidget* build_cards();
    QWidget* build_table();
    CardLabels make_scard(QGridLayout* grid, int col, const char* name, const QString& title,
                          const QString& v_init, const QString& sub_init, const char* color);
    // The cells' texts as shown, row by row: what the export writes.
    std::vector<SensorCellTexts> shown_rows() const;

    Dialogs& dialogs_;
    WallClock clock_;
};

}  // namespace talvori
