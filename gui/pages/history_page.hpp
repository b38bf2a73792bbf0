#pragma once
// The history page: the telemetry archive over a chosen UTC range. A range menu, the plot of
// battery, RSSI and uptime on a time axis, the passes of the range (choosing one shows it) and
// export of the shown range as CSV or JSON lines. The archive is opened read-only and read off
// the window thread; the page loads again whenever it is shown.
#include <filesystem>
#include <memory>

#include "dialogs.hpp"
#include "history_loader.hpp"
#include "page.hpp"

class QComboBox;
class QDateTimeEdit;
class QLabel;
class QPushButton;
class QTableWidget;

namespace talvori {

class HistoryPlot;

class HistoryPage final : public Page {
    Q_OBJECT
  public:
    HistoryPage(const Language& language, Dialogs& dialogs, std::filesystem::path archive,
                QWidget* parent);
    ~HistoryPage() override;

    void relabel() override;

    // Loads the range chosen in the menu (and its passes) again.
    void reload();
    // Whether a load asked for has not come back yet.
    bool loading() const { return awaited_ != 0; }
    const HistoryResult& shown() const { return result_; }

    // Shows the pass in row of the pass list.
    void show_pass(int row);
    // Asks for a file and writes the shown range to it as CSV or JSON lines.
    void export_shown(bool json_lines);

    QComboBox* cmb_range;
    QDateTimeEdit* from_edit;
    QDateTimeEdit* to_edit;
    QPushButton* btn_show;
    QPushButton* btn_export_csv;
    QPushButton* btn_export_jsonl;
    QLabel* lbl_summary;
    HistoryPlot* plot;
    QTableWidget* pass_table;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void load(HistoryChoice choice, TimeRange custom, bool with_passes);
    void take(HistoryResult result);
    void show_summary();
    void fill_passes();

    Dialogs& dialogs_;
    std::filesystem::path archive_;
    HistoryResult result_;
    std::vector<Pass> passes_;
    std::uint64_t generation_ = 0;
    std::uint64_t awaited_ = 0;  // generation of the newest load under way, 0 for none
    std::unique_ptr<HistoryLoader> loader_;
};

}  // namespace talvori
