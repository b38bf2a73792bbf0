/*
 * Assembles the monitor's main window and routes frames, alarms and settings between the station
 * and the pages. The constructor loads the settings and builds the header, sidebar, pages and
 * controllers. It then applies the language, then the settings, and starts a single-shot timer
 * that pumps the station's queued events and rearms itself. Frames arriving inside a FrameBurst
 * are gathered in held_view_ and drawn once when the outermost burst ends. Alarm transitions only
 * set alarms_changed_; the header and alarms page are redrawn after the station batch is ended.
 */
#include "talvori_app.hpp"

#include <QCloseEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QIcon>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <iostream>
#include <utility>

#include "alarms_page.hpp"
#include "beacon_history.hpp"
#include "connection_control.hpp"
#include "dashboard_page.hpp"
#include "desktop_notifier.hpp"
#include "frame_report.hpp"
#include "header_bar.hpp"
#include "history_page.hpp"
#include "injector_page.hpp"
#include "log_page.hpp"
#include "passes_page.hpp"
#include "qt_dialogs.hpp"
#include "sensors_page.hpp"
#include "settings_page.hpp"
#include "sidebar.hpp"
#include "signal_page.hpp"
#include "sky_control.hpp"
#include "style.hpp"
#include "tight_layout.hpp"

namespace talvori {
namespace {

// The first pump runs 100 ms after construction. Each later one starts 80 ms after the previous
// one finished, because the single-shot timer is restarted only at the end of a pump, so pumps
// never overlap.
constexpr int FIRST_PUMP_MS = 100;
constexpr int PUMP_PERIOD_MS = 80;

}  // namespace

TalvoriApp::TalvoriApp(std::unique_ptr<Dialogs> dialogs, std::filesystem::path settings_path,
                       WallClock clock)
    : dialogs_(dialogs ? std::move(dialogs) : std::make_unique<QtDialogs>()),
      clock_(std::move(clock)),
      // Nothing runs before the settings are applied, once the window is built.
      station_(
          {.log_file = true},
          {.status = [this](const std::string& line) { _log_status(line); },
           // A sink's failure (the log file on a full disk) is told on standard output.
           .sink_failed = [](const std::string& line) { std::cout << line << '\n'
                                                                  << std::flush; },
           .lang = [this] { return language_.current_lang; },
           .log_path =
               [this] {
                   // Empty when the log page's auto-save is off.
                   return log_->auto_save_on() ? settings_->auto_log_path().toStdString()
                                               : std::string();
               },
           .archive_trouble = [this](bool trouble) { header_->show_archive_trouble(trouble); },
           .alarm = [this](const AlarmRecord& transition) { _on_alarm(transition); }},
          {&intake_}) {
    Settings settings = load_app_config(settings_path);
    // The language is taken from the settings before any text is set.
    language_.current_lang = config_text(settings.language);

    apply_dark_theme();
    setWindowTitle(language_.t("app_title"));
    resize(940, 630);
    setMinimumSize(680, 460);
    const QString icon_path =
        QString::fromStdString((get_resource_dir() / "talvori1_icon.ico").string());
    // The icon is optional: a missing file or an icon that cannot be loaded leaves the default
    // window icon.
    if (QFile::exists(icon_path)) {
        const QIcon icon(icon_path);
        if (!icon.isNull()) setWindowIcon(icon);
    }

    notifier_ = new DesktopNotifier(
        language_, QDBusConnection::sessionBus(),
        [this](const std::string& line) { _log_status(line); }, this);
    _build_ui(settings, std::move(settings_path));
    // Reads connection_, header_, the sidebar and the pages, so it must follow _build_ui.
    _apply_language(language_.current_lang);
    // After the log's first relabel, which would clear a status line of the archive.
    _apply_settings(settings);

    // Single-shot; _process_frame_queue rearms it at its own end.
    pump_timer_.setSingleShot(true);
    connect(&pump_timer_, &QTimer::timeout, this, &TalvoriApp::_process_frame_queue);
    pump_timer_.start(FIRST_PUMP_MS);
}

// A window that goes away without being closed stops its feed all the same (the feed's own
// destructor, after this one). A recording that loads ends first: its frame burst shows on the
// window's members, which go before the pages.
TalvoriApp::~TalvoriApp() {
    injector_->stop_load();
}

void TalvoriApp::_build_ui(Settings settings, std::filesystem::path settings_path) {
    auto* root = new QWidget(this);
    root->setObjectName("root");
    auto* column = tight_layout<QVBoxLayout>(root);
    setCentralWidget(root);

    // The header must exist before SkyControl, which holds a reference to it, and sky_ must exist
    // before the passes page, which takes sky_->watch().
    header_ = new HeaderBar(language_, root);
    column->addWidget(header_);
    sky_ = new SkyControl(*header_, clock_, this);

    auto* main_area = new QFrame(root);
    main_area->setObjectName("main_area");
    set_style(main_area, "background: @NIGHT; border: none; border-radius: 0;");
    auto* row = tight_layout<QHBoxLayout>(main_area);
    column->addWidget(main_area, 1);

    sidebar = new Sidebar(language_, main_area);
    row->addWidget(sidebar);
    connect(sidebar, &Sidebar::page_requested, this, &TalvoriApp::_show_page);
    connect(sidebar->btn_collapse, &QPushButton::clicked, this, &TalvoriApp::_toggle_sidebar);

    content_area = new QStackedWidget(main_area);
    content_area->setObjectName("content_area");
    set_style(content_area, "background: @SLATE_900; border: none; border-radius: 0;");
    row->addWidget(content_area, 1);

    // One predicate shared by pages; it reads the counter when called, so a reset makes it true
    // again.
    const NoFrameYet no_frame_yet = [this] { return received_frames_count == 0; };
    dashboard_ = new DashboardPage(language_, no_frame_yet, content_area);
    sensors_ = new SensorsPage(language_, *dialogs_, clock_, content_area);
    log_ = new LogPage(language_, config_truth(settings.auto_save), *dialogs_, clock_, no_frame_yet,
                       content_area);
    // The injector gets a frame handler and a factory for a shared FrameBurst. Frames it delivers
    // while any copy of that burst lives are gathered and drawn once, when the last copy goes.
    injector_ = new InjectorPage(
        language_, *dialogs_,
        {[this](const DecodedFrame& parsed) { _handle_new_frame(parsed); },
         [this] { return std::make_shared<FrameBurst>(*this); }, &station_.signal_monitor()},
        content_area);
    auto* history = new HistoryPage(
        language_, *dialogs_, clock_, settings,
        [this](std::int64_t from_ms, std::int64_t to_ms, ForwardControl::Told told) {
            // forward_ is created further down, so this lambda relies on being called only after
            // _build_ui has finished.
            forward_->forward_range(from_ms, to_ms, std::move(told));
        },
        content_area);
    settings_ = new SettingsPage(language_, std::move(settings), std::move(settings_path),
                                 *dialogs_, *log_, content_area);
    signal_ = new SignalPage(language_, content_area);
    signal_->set_monitor(&station_.signal_monitor());
    // The heard beacons of a pass come from the station's own archive.
    auto* passes = new PassesPage(
        language_, sky_->watch(),
        [this](std::int64_t from_ms, std::int64_t to_ms) -> std::vector<std::int64_t> {
            try {
                return beacon_times(archive_file(settings_->settings()).string(), {from_ms, to_ms});
            } catch (const std::exception&) {
                return {};  // an archive that cannot be read shows no heard beacons
            }
        },
        content_area);
    sky_->show_on(*passes);
    alarms_ = new AlarmsPage(
        language_, clock_, station_, [this] { return alarm_operator(settings_->settings()); },
        content_area);
    connect(alarms_, &AlarmsPage::acted, this, [this] {
        alarms_changed_ = true;
        _show_alarms_if_changed();
        _show_limits();  // the set may have been switched or read again
    });
    connect(header_, &HeaderBar::alarms_requested, this,
            [this] { _show_page(QStringLiteral("tab_alarms")); });
    // Created after settings_, since both controllers take parts of the settings page.
    forward_ = new ForwardControl(station_, *header_, *settings_->forward, this);
    connection_ = new ConnectionControl(station_, is_connected, language_, *header_, *settings_,
                                        *log_, *dialogs_, this);
    connect(settings_, &SettingsPage::saved, history,
            [this, history] { history->follow(settings_->settings()); });
    connect(settings_, &SettingsPage::saved, this,
            [this] { _apply_settings(settings_->settings()); });
    connect(settings_, &SettingsPage::connection_type_changed, connection_,
            &ConnectionControl::follow_connection_type);
    connect(settings_, &SettingsPage::language_changed, this,
            [this](const QString& lang) { _apply_language(lang.toStdString()); });
    connect(header_->btn_reset_all, &QPushButton::clicked, this, &TalvoriApp::_confirm_reset_all);
    // _pages is keyed by each page's objectName, so that name must equal the sidebar's page_key
    // (such as "tab_dashboard") for _show_page to find the page.
    for (Page* page : std::initializer_list<Page*>{dashboard_, sensors_, log_, injector_, settings_,
                                                   history, signal_, passes, alarms_}) {
        content_area->addWidget(page);
        _pages.emplace_back(page->objectName(), page);
    }
    _show_page(QStringLiteral("tab_dashboard"));
}

void TalvoriApp::_show_page(const QString& page_key) {
    // A key matching no page leaves the current widget shown, but it is still stored as active and
    // highlighted, which marks no button.
    for (const auto& [key, page] : _pages)
        if (key == page_key) content_area->setCurrentWidget(page);
    _active_page = page_key;
    sidebar->highlight(page_key);
}

void TalvoriApp::_toggle_sidebar() {
    sidebar->toggle();
    // Reapplying the page restyles the nav buttons for the new collapsed state, which toggle
    // itself does not do.
    _show_page(_active_page);
}

void TalvoriApp::_apply_language(const std::string& lang) {
    // Set first, since every relabel below reads language_.
    language_.current_lang = lang;
    qt_translations_.follow(lang);
    setWindowTitle(language_.t("app_title"));
    header_->relabel(connection_->feed_on(), connection_->connect_key(), received_frames_count);
    sidebar->relabel();
    for (const auto& [key, page] : _pages) page->relabel();
}

void TalvoriApp::_process_frame_queue() {
    try {
        // A backlog of frames is drawn on the plot once.
        const FrameBurst burst(*this);
        station_.pump([this](const ReceiverEvent& event) { _apply_event(event); });
    } catch (const std::exception& e) {
        std::cout << "Erro no processador da fila: " << e.what() << '\n' << std::flush;
    } catch (...) {
        std::cout << "Erro no processador da fila: erro desconhecido\n" << std::flush;
    }
    // Rearmed after both success and a caught exception, so one failing pump does not stop the
    // queue.
    pump_timer_.start(PUMP_PERIOD_MS);
}

void TalvoriApp::_apply_event(const ReceiverEvent& event) {
    std::visit(Overloaded{
                   [&](const StatusEvent& status) {
                       log_->_append_log(QString::fromStdString(status.line) + '\n');
                   },
                   [&](const ConnectedEvent& connected) { connection_->on_connected(connected); },
                   [&](const FrameEvent&) {},  // the station has taken it in
                   [&](const DisconnectedEvent&) { connection_->on_disconnected(); },
               },
               event);
}

void TalvoriApp::_handle_new_frame(const DecodedFrame& parsed) {
    // Inside a burst, ending the batch and showing alarms wait for the outermost ~FrameBurst;
    // outside, they happen at once for this single frame.
    station_.push(parsed);
    if (bursts_ != 0) return;
    station_.end_batch();
    _show_alarms_if_changed();
}

void TalvoriApp::_show_frame(const DecodedFrame& parsed) {
    // Counts every frame, including those inside a burst whose drawing is deferred.
    ++received_frames_count;
    // The report again, in the language of the window rather than the one it was decoded in.
    log_->_append_log(
        QString::fromStdString(format_talvori_log(parsed, language_.current_lang) + "\n\n"));

    held_view_.last = parsed;
    if (parsed.telemetry) {
        dashboard_->add_plot_point(parsed, *parsed.telemetry);
        const std::optional<DecodedFrame>& before = held_view_.telemetry;
        // Only the last telemetry frame of a burst is drawn. If it has no samples but the earlier
        // one did, those samples are kept so the sensors still see them. For example, in a burst
        // of A with samples then B without, A's samples are shown, then B's empty set.
        if (parsed.telemetry->samples.empty() && before && !before->telemetry->samples.empty())
            held_view_.samples = before->telemetry->samples;
        held_view_.telemetry = parsed;
    }
    // Outside a burst the frame is drawn at once.
    if (bursts_ == 0) _show_held_view();
}

void TalvoriApp::_show_held_view() {
    // The exchange empties held_view_, so each held frame is drawn only once. A burst that
    // received no frames draws nothing.
    HeldView held = std::exchange(held_view_, {});
    if (!held.last) return;
    header_->show_packet_count(received_frames_count);
    dashboard_->show_reception(*held.last);
    if (!held.telemetry) return;
    const BeaconTelemetry& telemetry = *held.telemetry->telemetry;
    dashboard_->show_telemetry(*held.telemetry, telemetry);
    // Earlier samples are applied before the latest frame's, so the latest ones end up shown.
    if (held.samples) sensors_->_update_sensor_view(*held.samples);
    sensors_->_update_sensor_view(telemetry.samples);
}

void TalvoriApp::_show_alarms() {
    AlarmMonitor* monitor = station_.alarms();
    bool red = false;
    // The badge turns red if any alarm still awaiting acknowledgement has reached red. With no
    // monitor the count is 0 and the badge hides.
    if (monitor)
        for (const Alarm& a : monitor->active())
            if ((a.state == AlarmState::unacknowledged ||
                 a.state == AlarmState::returned_unacknowledged) &&
                a.highest == Severity::red)
                red = true;
    header_->show_alarms(monitor ? monitor->unacknowledged() : 0, red);
    alarms_->refresh();
}

void TalvoriApp::_show_alarms_if_changed() {
    // Clears the flag as it reads it; without a change since the last call nothing is done.
    if (!std::exchange(alarms_changed_, false)) return;
    station_.end_batch();  // the operator's transitions are stored too
    _show_alarms();
}

void TalvoriApp::_log_status(const std::string& line) {
    log_->_append_log(QString::fromStdString(line) + '\n');
}

void TalvoriApp::_apply_settings(const Settings& settings) {
    StationPlan plan = window_plan(settings);
    // Acknowledgements, shelvings and their ends go by the window's clock.
    if (plan.alarms) plan.alarms->clock = [this] { return rx_time_of(clock_()); };
    station_.apply(std::move(plan));
    // Runs after apply, since the station's alarm monitor may be replaced by the new plan.
    _show_alarms();
    forward_->refresh();
    sky_->follow(settings);
    _show_limits();
}

void TalvoriApp::_show_limits() {
    const AlarmMonitor* alarms = station_.alarms();
    // Passes nullptr when the settings give no alarm monitor.
    dashboard_->show_limits(alarms ? &alarms->active_set() : nullptr);
}

void TalvoriApp::_on_alarm(const AlarmRecord& transition) {
    // The desktop notice goes out at once; the header and alarms page wait for
    // _show_alarms_if_changed.
    alarms_changed_ = true;
    notifier_->notify(transition);
}

void TalvoriApp::_confirm_reset_all() {
    if (dialogs_->ask_yes_no(this, language_.t("confirm_reset_title"),
                             language_.t("confirm_reset_msg")))
        _reset_all_session_data();
}

void TalvoriApp::_reset_all_session_data() {
    // Only the window's view is reset; the station, archive and alarms are left as they are.
    received_frames_count = 0;
    header_->show_packet_count(received_frames_count);
    dashboard_->reset_view();
    sensors_->_reset_sensor_view();
    // Emptied, then the header message in the current language.
    log_->_set_initial_log_message();
    log_->_append_log(log_->clock_prefix() + language_.t("log_session_reset") + "\n\n");
}

TalvoriApp::FrameBurst::FrameBurst(TalvoriApp& app)
    : app_(app), plot_(*app.dashboard_->telemetry_plot), log_(*app.log_) {
    // Nesting is counted, so only the outermost burst's end draws.
    ++app_.bursts_;
}

TalvoriApp::FrameBurst::~FrameBurst() {
    // Inner bursts return here. The outermost one draws the held view, ends the station batch, and
    // then shows alarms if a transition or operator action was flagged.
    if (--app_.bursts_ != 0) return;
    app_._show_held_view();
    app_.station_.end_batch();
    app_._show_alarms_if_changed();
}

void TalvoriApp::_on_close() {
    injector_->stop_load();  // first: its frame burst ends into the running station
    // Stops the station, then forwarding, the sky timer and the frame pump, so no timer fires into
    // a stopped station.
    station_.stop();
    forward_->stop();
    sky_->stop();
    pump_timer_.stop();
}

void TalvoriApp::closeEvent(QCloseEvent* event) {
    // Runs before the base handler so everything has stopped before the window accepts the close.
    _on_close();
    QMainWindow::closeEvent(event);
}

}  // namespace talvori
