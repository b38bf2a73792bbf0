#pragma once
// The monitor's one top-level window: header bar, collapsible sidebar and the stacked pages.
// It owns the language, the frame counter and the live feed, and wires the parts together; each
// page builds and relabels itself, and the settings page owns the settings.
#include <QMainWindow>
#include <QTimer>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dialogs.hpp"
#include "forward_control.hpp"
#include "frame_decoder.hpp"
#include "language.hpp"
#include "log_page.hpp"
#include "qt_translations.hpp"
#include "settings.hpp"
#include "station.hpp"
#include "telemetry_plot_view.hpp"
#include "wall_clock.hpp"

class QStackedWidget;

namespace talvori {

class AlarmsPage;
class ConnectionControl;
class DashboardPage;
class DesktopNotifier;
class HeaderBar;
class InjectorPage;
class Page;
class SensorsPage;
class SettingsPage;
class SignalPage;
class Sidebar;
class SkyControl;

class TalvoriApp final : public QMainWindow {
    Q_OBJECT
  public:
    // Dialogs, the settings path and the wall clock are the window's only ties to the person,
    // the disk and the time of day; tests bring their own.
    explicit TalvoriApp(std::unique_ptr<Dialogs> dialogs = nullptr,
                        std::filesystem::path settings_path = get_config_path(),
                        WallClock clock = system_wall_clock);
    ~TalvoriApp() override;

    const Language& language() const { return language_; }

    void _show_page(const QString& page_key);
    void _toggle_sidebar();
    // Relabels the whole window: the toolkit's own texts, header and navigation first, then
    // every page in page order.
    void _apply_language(const std::string& lang);
    // Stops the station's live feed and workers and waits for them (milliseconds), so nothing
    // outlives the window.
    void _on_close();
    // Takes the live feed's events queued when it starts, on the window thread, and applies
    // them; then runs again a period later. Events queued meanwhile wait for the next run. A
    // failing event is dropped with a line on standard output; the events behind it wait for
    // the next run.
    void _process_frame_queue();
    // The window's one road for a decoded frame from the injector (the link's go the same way
    // through the station's pump): through the station's pipeline to the window's own view of
    // it (counter, reception bar, log box; with telemetry also the cards, the plot, the framing
    // line and the sensor page), the automatic log file and the archive.
    void _handle_new_frame(const DecodedFrame& parsed);
    // Asks first; a yes resets everything the window shows of the frames taken in.
    void _confirm_reset_all();
    // Counter, dashboard, sensor page and log box back to their start; the connection, the
    // injector, the settings and the automatic log file are left alone.
    void _reset_all_session_data();

    Station& station() { return station_; }
    // The active limit set on the value cards: after the set is switched or the file reloaded.
    void _show_limits();

    // While one lives, frames taken in add their plot points without drawing them and their
    // reports are gathered for the log box; the last one to end shows the counter, the
    // reception bar, the cards, the framing line and the sensor page of the last frames, puts
    // the reports into the log box in one insertion and draws the plot once. What shows then is
    // exactly what frame-by-frame handling shows; a backlog of queued frames or a propagated
    // recording costs one showing instead of one per frame.
    class FrameBurst {
      public:
        explicit FrameBurst(TalvoriApp& app);
        ~FrameBurst();
        FrameBurst(const FrameBurst&) = delete;
        FrameBurst& operator=(const FrameBurst&) = delete;

      private:
        TalvoriApp& app_;
        TelemetryMultiPlotView::BurstScope plot_;
        LogPage::AppendBurst log_;
    };

    // Frames handled since construction or since the last reset.
    int received_frames_count = 0;
    // Set by the link's "connected" event, cleared only by the user's disconnect.
    bool is_connected = false;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void _build_ui(Settings settings, std::filesystem::path settings_path);
    void _apply_event(const ReceiverEvent& event);
    // The window's sink of the frame pipeline: everything the window shows of a frame. The
    // plot point and the report go in at once (held back by a burst); the rest is held until
    // the frame, or the burst it belongs to, has been taken in.
    void _show_frame(const DecodedFrame& parsed);
    // Shows what the frames taken in since the last showing leave on the counter, the
    // dashboard and the sensor page.
    void _show_held_view();
    // The alarms page and the header's indicator as the monitor is now.
    void _show_alarms();
    // After a frame, a burst of frames or the operator's action: the alarms shown again when a
    // transition happened, and the transitions stored.
    void _show_alarms_if_changed();
    // A status line in the log box.
    void _log_status(const std::string& line);
    // What the settings ask the station to run, with the window's view of what it does.
    void _apply_settings(const Settings& settings);
    // An alarm transition, as it happens: red notices to the desktop.
    void _on_alarm(const AlarmRecord& transition);

    Language language_;
    std::unique_ptr<Dialogs> dialogs_;
    WallClock clock_;
    QtTranslations qt_translations_;
    HeaderBar* header_ = nullptr;
    Sidebar* sidebar = nullptr;
    QStackedWidget* content_area = nullptr;
    std::vector<std::pair<QString, Page*>> _pages;  // page key -> page, in page order
    DashboardPage* dashboard_ = nullptr;
    SensorsPage* sensors_ = nullptr;
    LogPage* log_ = nullptr;
    SignalPage* signal_ = nullptr;
    InjectorPage* injector_ = nullptr;
    SettingsPage* settings_ = nullptr;
    ConnectionControl* connection_ = nullptr;
    SkyControl* sky_ = nullptr;
    DesktopNotifier* notifier_ = nullptr;
    AlarmsPage* alarms_ = nullptr;
    bool alarms_changed_ = false;  // a transition since the alarms were last shown
    QString _active_page = QStringLiteral("tab_dashboard");
    QTimer pump_timer_;

    // The frames that set the widgets of the view last, each widget by the last frame that
    // touches it: every frame the reception bar, every frame with telemetry the cards, the
    // framing line and the sensor table, and the sensor cards only the samples that are not
    // empty.
    struct HeldView {
        std::optional<DecodedFrame> last;
        std::optional<DecodedFrame> telemetry;
        // The samples of an earlier frame when the last frame with telemetry has none.
        std::optional<std::vector<SensorSample>> samples;
    };
    HeldView held_view_;
    int bursts_ = 0;  // open FrameBursts

    class Intake final : public FrameSink {
      public:
        explicit Intake(TalvoriApp& app) : app_(app) {}
        void take(const DecodedFrame& frame) override { app_._show_frame(frame); }

      private:
        TalvoriApp& app_;
    };
    Intake intake_{*this};
    // Its archive is committed at the end of each frame burst, or after a frame outside one.
    Station station_;
    ForwardControl* forward_ = nullptr;
};

}  // namespace talvori
