#pragma once
// The dashboard's live telemetry plot. It keeps the newest 400 points and draws up to three
// metrics of them (battery voltage, RSSI, uptime) against frame order, each on a vertical scale
// of its own; a statistics line sums up the first ticked metric and a tooltip shows the values
// of the dot under the pointer.
//
// Drawing is costly and happens only on a full drawing (render_plot): a new point, a tick, a
// language change, a clear, or 100 ms after the last size change of a burst. Hovering only
// repaints the overlay on top of the cached picture.
#include <QFrame>
#include <QTimer>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plot_hover.hpp"
#include "plot_layout.hpp"
#include "plot_point.hpp"

class QCheckBox;
class QLabel;
class QPushButton;

namespace talvori {

class PlotCanvas;

// Points held; each further point pushes the oldest out.
inline constexpr std::size_t PLOT_CAPACITY = 400;

class TelemetryMultiPlotView : public QFrame {
    Q_OBJECT
  public:
    // height is the canvas's preferred height in pixels.
    explicit TelemetryMultiPlotView(QWidget* parent = nullptr, int height = 210);

    // Appends one point and draws it, unless a size change or a burst holds the drawing back.
    void add_point(std::string time_str, double voltage_v, int rssi = 0,
                   std::int64_t uptime_sec = 0, double uptime_hrs = 0.0, int beacon_id = 0);
    // Removes every point and the hover target, then draws.
    void clear_data();
    // Relabels the widget in lang ("en", anything else is Portuguese) and draws.
    void update_language(std::string_view lang = "en");
    // Full drawing of the canvas.
    void render_plot();

    // While a BurstScope lives, add_point records points without drawing them; the last scope
    // to end draws once. The picture is the same as after drawing every point on its own.
    class BurstScope {
      public:
        explicit BurstScope(TelemetryMultiPlotView& view);
        ~BurstScope();
        BurstScope(const BurstScope&) = delete;
        BurstScope& operator=(const BurstScope&) = delete;

      private:
        TelemetryMultiPlotView& view_;
    };

    // What the widget holds and what its last full drawing computed.
    const std::vector<PlotPoint>& points() const { return data_points; }
    const PlotLayout& plot_layout() const { return _layout; }
    const std::vector<HoverTarget>& drawn_points() const { return _layout.drawn_points; }
    const std::optional<HoverTarget>& hover_point() const { return _hover_point; }
    bool resize_pending() const { return _resize_job.isActive(); }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QWidget* build_top_bar();
    QCheckBox* build_check_box(const PlotMetric& metric, bool& shown, const char* name);
    QWidget* build_legend_bar();
    PlotSelection selection() const { return {show_bat, show_rssi, show_uptime}; }
    void relabel();

    void _on_canvas_configure(int width, int height);
    void _on_mouse_move(QPointF position);
    void _on_mouse_leave();
    void _deferred_render();
    void _update_stats();
    void _draw_overlay();

    std::vector<PlotPoint> data_points;  // oldest first
    bool show_bat = true;
    bool show_rssi = true;
    bool show_uptime = true;
    std::string lang = "en";
    QTimer _resize_job;  // active while a drawing after a size change is pending
    int _last_w = 0;     // canvas size last accepted by the size-change filter
    int _last_h = 0;
    PlotLayout _layout;  // geometry of the last full drawing, its dots included
    std::optional<HoverTarget> _hover_point;
    int _bursts = 0;             // open BurstScopes
    bool _drawing_held = false;  // a burst held back the drawing of a point

    QLabel* t_lbl = nullptr;
    QLabel* pts_lbl = nullptr;
    QCheckBox* chk_bat = nullptr;
    QCheckBox* chk_rssi = nullptr;
    QCheckBox* chk_uptime = nullptr;
    QPushButton* btn_clear_plot = nullptr;
    PlotCanvas* canvas = nullptr;
    QFrame* legend_bar = nullptr;
    QLabel* lbl_legend_tag = nullptr;
    QLabel* lbl_stats = nullptr;
};

}  // namespace talvori
