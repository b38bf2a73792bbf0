#pragma once
// The alarms page: the active alarms (acknowledge with a comment, shelve for a while, unshelve),
// the history of transitions with its filters (from the archive when the station keeps one, read
// off the window thread, else the monitor's memory), and the limit set in use with its values
// (switch the set, reload the file). With no monitor it says which limits file could not be used
// and why.
#include <QString>
#include <functional>
#include <memory>
#include <string>

#include "alarm_desk.hpp"
#include "page.hpp"
#include "station.hpp"
#include "wall_clock.hpp"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace talvori {

class AlarmsPage final : public Page {
    Q_OBJECT
  public:
    // The history shows at most this many transitions, the newest.
    static constexpr std::size_t HISTORY_SHOWN = 200;
    // The shelving menu's durations, in its order.
    static constexpr int SHELVE_HOURS[] = {1, 8, 24};

    // operator_name: who acknowledges and shelves; clock: "now", for shelving and the history's
    // ranges.
    AlarmsPage(const Language& language, WallClock clock, Station& station,
               std::function<std::string()> operator_name, QWidget* parent);
    ~AlarmsPage() override;

    void relabel() override;
    // Shows the monitor as it is now: active alarms, limits and, while the page is shown, the
    // history (loaded again).
    void refresh();
    // Whether a history read from the archive has not come back yet.
    bool loading() const { return awaited_ != 0; }

    // The chosen active alarm: acknowledged with the comment box's text, shelved for the menu's
    // duration, unshelved.
    void acknowledge_chosen();
    void shelve_chosen();
    void unshelve_chosen();

    QLabel* lbl_alarms_status;
    QTableWidget* active_table;
    QLabel* lbl_no_alarms;
    QLineEdit* entry_alarm_comment;
    QPushButton* btn_acknowledge;
    QComboBox* cmb_shelve_for;
    QPushButton* btn_shelve;
    QPushButton* btn_unshelve;
    QComboBox* cmb_history_rule;
    QComboBox* cmb_history_severity;
    QComboBox* cmb_history_state;
    QComboBox* cmb_history_range;
    QLabel* lbl_history_status;
    QTableWidget* alarm_history_table;
    QComboBox* cmb_limit_set;
    QPushButton* btn_reload_limits;
    QLabel* lbl_limits_status;
    QTableWidget* limits_table;

  signals:
    // The operator changed the alarms (acknowledged, shelved, switched or reloaded the limits).
    void acted();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    AlarmMonitor* monitor() const { return station_.alarms(); }
    void show_status();
    void fill_active();
    void fill_limits();
    void load_history();
    void fill_history(const std::vector<AlarmRecord>& records);
    AlarmFilter history_filter() const;
    // The rule of the chosen active alarm, empty when none is chosen.
    std::string chosen_rule() const;
    void switch_set(int index);
    void reload_limits();

    WallClock clock_;
    Station& station_;
    std::function<std::string()> operator_name_;
    QWidget* alarm_actions_ = nullptr;  // comment, acknowledge, shelve: while alarms are active
    QString limits_line_;               // the last reload's line, until the next
    bool limits_stale_ = true;          // the limits card is to be filled again
    QString history_line_;              // where the history comes from, or why it could not be read
    std::uint64_t generation_ = 0;
    std::uint64_t awaited_ = 0;  // generation of the newest archive read under way, 0 for none
    std::unique_ptr<AlarmHistoryLoader> loader_;
};

}  // namespace talvori
