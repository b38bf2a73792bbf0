#pragma once
// The telemetry dashboard: the last frame in one line, four value cards, the live plot and the
// framing line. The cards of judged values (battery, uptime, RSSI) take the colour of the limit
// of the active set that the last beacon's value is beyond, and name it in their sub-line.
#include <array>
#include <optional>

#include "dashboard_texts.hpp"
#include "frame_decoder.hpp"
#include "page.hpp"
#include "palette.hpp"

class QFrame;
class QGridLayout;
class QLabel;
class QScrollArea;

namespace talvori {

struct CardLabels;
class TelemetryMultiPlotView;

class DashboardPage final : public Page {
    Q_OBJECT
  public:
    DashboardPage(const Language& language, NoFrameYet no_frame_yet, QWidget* parent);

    // Card titles and the limits named in sub-lines always; the reception bar, the sub-lines
    // and the framing line only while no frame has been taken in; then the plot relabels itself.
    void relabel() override;

    // The reception bar for a frame taken in.
    void show_reception(const DecodedFrame& parsed);
    // The plot point of a frame with telemetry.
    void add_plot_point(const DecodedFrame& parsed, const BeaconTelemetry& telemetry);
    // Cards and framing line for a frame with telemetry.
    void show_telemetry(const DecodedFrame& parsed, const BeaconTelemetry& telemetry);
    // Back to the look before the first frame.
    void reset_view();
    // The limits that mark the cards from now on (the alarms' active set; nullptr: none), the
    // last beacon's cards marked again. The window calls it when the set is switched or reloaded.
    void show_limits(const LimitSet* set);

    // One card in grid row 0 at column; returns its title, value and sub-line labels.
    CardLabels make_card(QGridLayout* grid, int column, const char* name, const QString& title,
                         const QString& value, const QString& sub = {},
                         const char* value_colour = colour::SKY_400);

    QScrollArea* dash_scroll;
    QLabel* reception_bar;
    QLabel* lbl_card_bat_title;
    QLabel* card_bat_val;
    QLabel* card_bat_sub;
    QLabel* lbl_card_mode_title;
    QLabel* card_mode_val;
    QLabel* card_mode_sub;
    QLabel* lbl_card_uptime_title;
    QLabel* card_uptime_val;
    QLabel* card_uptime_sub;
    QLabel* lbl_card_status_title;
    QLabel* card_status_val;
    QLabel* card_status_sub;
    TelemetryMultiPlotView* telemetry_plot;
    QLabel* lbl_framing_status;

  private:
    // A card whose value the limits judge.
    struct JudgedCard {
        QFrame* frame;
        QLabel* sub;
        ValueId value;
        CardUnit unit;
        const char* border;   // the colour it has now
        bool keeps_sub;       // its sub-line holds values of its own: the limit follows them
        QString frame_sub{};  // the sub-line as the last frame left it
    };

    QWidget* build_cards();
    // The cards of the last beacon, then the marks of its judged values.
    void show_cards();
    // The judged cards' borders, and the limit crossed in the sub-line of those beyond one.
    void mark_cards();
    QWidget* build_framing_box();
    void set_reception_colour(const char* colour);
    // The texts of the empty dashboard that follow the language: reception bar, sub-lines and
    // framing line.
    void show_waiting_texts();

    NoFrameYet no_frame_yet_;
    std::array<JudgedCard, 3> judged_{};
    std::optional<LimitSet> limits_;
    std::optional<BeaconTelemetry> last_beacon_;
    const char* reception_colour_ = nullptr;
};

}  // namespace talvori
