#pragma once
// The history page: the telemetry archive over a chosen UTC range, from the station's archive or
// the network archive. A source and a range menu, the plot of battery, RSSI and uptime on a time
// axis, the passes of the range with the stations that heard them, each beside the pass the
// settings' elements predicted (choosing one shows it; a chosen pass of the local archive can be
// forwarded to the SatNOGS DB) and export of the shown range as CSV or JSON lines. Archives are
// opened read-only and read off the window thread, and so are the predictions and the export; the
// page loads again whenever it is shown and when the settings change.
#include <QString>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "dialogs.hpp"
#include "history_loader.hpp"
#include "page.hpp"
#include "settings.hpp"
#include "wall_clock.hpp"

class QComboBox;
class QDateTimeEdit;
class QLabel;
class QPushButton;
class QTableWidget;

namespace talvori {

class HistoryPlot;
class OptionMenu;

// The sources of the page's source menu, in its order.
enum class HistorySource { local, network };

class HistoryPage final : public Page {
    Q_OBJECT
  public:
    // Queues the receptions of a UTC range for the SatNOGS DB, then tells the status line (at
    // once or later, on the window thread).
    using ForwardRange = std::function<void(std::int64_t from_ms, std::int64_t to_ms,
                                            std::function<void(const QString& line)> told)>;

    // clock: "now", for the ranges that end now and the date boxes' first range.
    HistoryPage(const Language& language, Dialogs& dialogs, WallClock clock,
                const Settings& settings, ForwardRange forward, QWidget* parent);
    ~HistoryPage() override;

    void relabel() override;

    // Takes the archive's place and the network archive's URL from saved settings; loads again
    // when either changed.
    void follow(const Settings& settings);
    // Loads the range chosen in the menu (and its passes) again.
    void reload();
    // Whether a load asked for has not come back yet.
    bool loading() const { return awaited_ != 0; }
    bool exporting() const { return exporting_; }
    bool forwarding() const { return forwarding_; }
    const HistoryResult& shown() const { return result_; }

    // Shows the pass in row of the pass list.
    void show_pass(int row);
    // Asks for a file and writes the shown range to it as CSV or JSON lines, off the window thread.
    void export_shown(bool json_lines);
    // Queues the chosen pass for the SatNOGS DB.
    void forward_chosen();

    OptionMenu* cmb_source;
    QComboBox* cmb_range;
    QDateTimeEdit* from_edit;
    QDateTimeEdit* to_edit;
    QPushButton* btn_show;
    QPushButton* btn_export_csv;
    QPushButton* btn_export_jsonl;
    QPushButton* btn_forward;
    QLabel* lbl_summary;
    HistoryPlot* plot;
    QTableWidget* pass_table;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void load(HistoryChoice choice, TimeRange custom, bool with_passes);
    void take(HistoryResult result);
    void finish_export(const QString& path, std::optional<std::string> text,
                       const std::string& error, bool json_lines);
    BeaconSource source() const;
    bool network_chosen() const;
    // Why the last load shows nothing, empty when it answered.
    QString trouble() const;
    void show_summary();
    void fill_passes();
    // Why the passes are shown without predictions, empty when they have them.
    QString sky_note() const;
    const StationPass* chosen_pass() const;

    Dialogs& dialogs_;
    WallClock clock_;
    ForwardRange forward_;
    std::filesystem::path archive_;
    std::string network_url_;
    PassSky sky_;  // what the passes are judged by
    HistoryResult result_;
    std::vector<StationPass> passes_;
    JudgedHistory judged_;  // beside passes_
    QString status_;        // the last export's or forwarding's line, until the next load
    std::uint64_t generation_ = 0;
    std::uint64_t awaited_ = 0;  // generation of the newest load under way, 0 for none
    std::unique_ptr<HistoryLoader> loader_;
    bool exporting_ = false;
    bool forwarding_ = false;
    std::jthread exporter_;  // last: an export under way ends before the other members go
};

}  // namespace talvori
