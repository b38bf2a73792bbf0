// Renders every page of the monitor window offscreen to PNG files, for looking at the screens:
// both languages, sidebar expanded and collapsed, at the window's first size, at its minimum
// size and on a large screen. The settings are read from and written to a throw-away directory.
//
//   render_pages [OUT_DIR] [--pass] [--loading] [--history] [--sky] [--limits] [--alarms]
//   (default OUT_DIR: page_renders)
//
// With --pass the injector page first loads the reference recording with its propagate option
// ticked, so that the injector shows the batch and the dashboard, the plot and the sensor page
// show the pass. With --loading the injector page is also rendered while it loads a long
// recording (the reference recording repeated), and after that load is cancelled. The history
// page reads an archive in the throw-away directory: without --history there is none; with it,
// two days of passes (beacons every 30 s, RSSI missing in every third pass) are stored first.
// The signal page shows a monitor fed a pass of generated audio (beacons from the project's
// modulator, their Eb/N0 rising and falling between 12 and 22 dB in noise); before that it is
// rendered once with no audio source (OUT_DIR/<lang>_tab_signal_empty.png).
// With --sky the window has a test satellite's elements and a station in Lisbon, and its clock
// stands still a minute before the culmination of a high pass, whose beacons (every 20 s from
// AOS) are in the archive; the passes page is also rendered 41 minutes before that pass
// (<lang>_tab_passes_before[_min|_large].png), and the settings page's orbit card with refused
// pasted elements (<lang>_tab_settings_orbit_min|_large.png); the history page lists that pass
// beside its prediction. The settings page is also rendered with the
// sound card chosen, at the smallest size and on a large screen
// (<lang>_tab_settings_sound_card_min|_large.png), with the audio server of the environment.
//
// With --limits the window judges beacons against limits of its own, and the dashboard is last
// rendered with a beacon whose battery is below its red low limit and whose RSSI is below its
// yellow low one (<lang>_tab_dashboard_limits_min|_large.png).
//
// Without --alarms (or --limits) the window finds no limits file beside it (the alarms page says
// so); with it, the window judges against the shipped limits and takes in beacons out of them first
// (the battery low, a reboot, a changed EPS mask, one alarm acknowledged with a comment and one
// shelved), so the alarms page, its history and the header's indicator have something to show.
//
// Files: OUT_DIR/<lang>_<page>[_collapsed][_min|_large].png, OUT_DIR/<lang>_tab_inject_loading.png,
// OUT_DIR/pt_tab_inject_cancelled.png
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QTemporaryDir>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <span>
#include <utility>

#include "alarms_page.hpp"
#include "archive_writer.hpp"
#include "beacon_builder.hpp"
#include "channel_impairments.hpp"
#include "check_box.hpp"
#include "g3ruh_modulator.hpp"
#include "injector_page.hpp"
#include "pick.hpp"
#include "qt_text.hpp"
#include "sidebar.hpp"
#include "signal_monitor.hpp"
#include "signal_page.hpp"
#include "silent_dialogs.hpp"
#include "sky_control.hpp"
#include "sound_card_row.hpp"
#include "talvori_app.hpp"

namespace {

// Layouts follow a resize through posted events; the plot draws itself again a moment later.
void settle(const talvori::TalvoriApp& window) {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    const auto* plot = window.findChild<talvori::TelemetryMultiPlotView*>();
    while (plot->resize_pending()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Runs the event loop until pred holds; the injector's poll timer wakes it while a load runs,
// the sound card row's while the audio server is asked.
template <typename Pred>
void wait_until(Pred pred) {
    while (!pred()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// The reference recording through the injector page, propagated to the frame intake.
bool take_in_pass(talvori::TalvoriApp& window) {
    auto* injector = window.findChild<talvori::InjectorPage*>();
    injector->resource_dir = TALVORI_SOURCE_DIR "/resources";
    injector->chk_propagate->setChecked(true);
    injector->_load_qn5rva_kss();
    wait_until([&] { return !injector->loading(); });
    return window.received_frames_count > 0;
}

bool save(QWidget& window, const QString& file) {
    if (window.grab().save(file)) return true;
    std::fprintf(stderr, "[-] cannot write %s\n", qPrintable(file));
    return false;
}

// The settings page with the sound card chosen, once the audio server answered or not, in both
// languages at the smallest size and on a large screen; then AGWPE again.
bool render_sound_card(talvori::TalvoriApp& window, const QDir& out) {
    auto* type = window.findChild<QComboBox*>(QStringLiteral("opt_connection_type"));
    type->setCurrentIndex(2);
    const auto* row = window.findChild<talvori::SoundCardRow*>();
    wait_until([row] { return !row->listing(); });
    window._show_page(QStringLiteral("tab_settings"));
    for (const char* lang : {"en", "pt"}) {
        window._apply_language(lang);
        const std::pair<QSize, const char*> sizes[] = {{window.minimumSize(), "_min"},
                                                       {QSize(1920, 1080), "_large"}};
        for (const auto& [size, size_suffix] : sizes) {
            window.resize(size);
            settle(window);
            if (!save(window, out.filePath(QStringLiteral("%1_tab_settings_sound_card%2.png")
                                               .arg(lang, size_suffix))))
                return false;
        }
    }
    type->setCurrentIndex(0);
    return true;
}

// The injector page during a load of the reference recording repeated, in both languages, and
// once the load is cancelled.
bool render_loading(talvori::TalvoriApp& window, const QDir& out, const QString& work_dir) {
    QFile reference(TALVORI_SOURCE_DIR "/resources/2026-09-06_qn5rva_portable_talvori-1.kss");
    QFile recording(QDir(work_dir).filePath("long_pass.kss"));
    if (!reference.open(QIODevice::ReadOnly) || !recording.open(QIODevice::WriteOnly)) return false;
    const QByteArray pass = reference.readAll();
    for (int i = 0; i < 2000; ++i) recording.write(pass);
    recording.close();

    auto* injector = window.findChild<talvori::InjectorPage*>();
    window.resize(940, 630);
    window._show_page(QStringLiteral("tab_inject"));
    injector->_process_kss_bytes(recording.fileName());
    for (const char* lang : {"en", "pt"}) {
        window._apply_language(lang);
        const QString decoding = talvori::qs(talvori::pick(lang, "Decoding", "Decodificando"));
        wait_until([&] { return injector->inject_progress->format().startsWith(decoding); });
        settle(window);
        if (!save(window, out.filePath(QStringLiteral("%1_tab_inject_loading.png").arg(lang))))
            return false;
    }
    injector->btn_cancel_load->click();
    wait_until([&] { return !injector->loading(); });
    settle(window);
    return save(window, out.filePath(QStringLiteral("pt_tab_inject_cancelled.png")));
}

// Two days of passes ending now: a pass every 100 minutes, 12 minutes long.
void write_history(const std::filesystem::path& archive) {
    using namespace std::chrono;
    talvori::ArchiveWriter writer(archive, "render");
    const auto now = time_point_cast<milliseconds>(system_clock::now());
    std::uint32_t uptime = 0;
    for (int pass = 0; pass < 29; ++pass) {
        const auto start = now - hours(48) + minutes(100) * pass;
        uptime = static_cast<std::uint32_t>(pass * 6000);
        for (int i = 0; i < 24; ++i) {
            talvori::tools::BeaconValues v;
            v.beacon_id = static_cast<std::uint8_t>(i % 4);
            v.uptime_sec = uptime + static_cast<std::uint32_t>(i * 30);
            v.battery_mv = static_cast<std::uint16_t>(7600 + 300 * std::sin(pass * 0.7) + i * 4);
            v.rssi = pass % 3 == 2 ? 0 : static_cast<std::uint8_t>(80 + (i * 7 + pass) % 25);
            const talvori::Bytes frame =
                talvori::tools::ax25_ui_frame("CQ", "QT7KNX", talvori::tools::beacon_payload(v));
            writer.add(
                talvori::parse_talvori_frame(frame, "AGWPE-RAW:P0", start + seconds(30) * i));
        }
    }
    writer.commit();
}

// Catalogue number 28057 of Vallado's verification set, over Lisbon.
constexpr const char* SKY_ELEMENTS =
    "1 28057U 03049A   06177.78615833  .00000060  00000-0  35940-4 0  1836\n"
    "2 28057  98.4283 247.6961 0000884  88.1964 271.9322 14.35478080140550\n";
const talvori::SkyStation SKY_STATION{.where = {38.7, -9.1, 50.0}};

// The first pass after the elements' epoch that rises above 45 degrees.
talvori::orbit::Pass high_pass() {
    using namespace std::chrono;
    const talvori::RxTime from = sys_days(year(2006) / 6 / 27);
    for (const auto& p :
         talvori::Sky(SKY_ELEMENTS, 0, SKY_STATION).passes(from, from + talvori::SKY_SPAN).passes)
        if (p.rise_seen && p.max_elevation_deg > 45) return p;
    return {};
}

// The elements file and the pass's beacons (every 20 s from AOS until a minute before TCA: the
// clock stands there), for the settings' sky members.
std::string write_sky(const QString& work_dir, const std::filesystem::path& archive,
                      const talvori::orbit::Pass& pass) {
    using namespace std::chrono;
    const std::string elements = QDir(work_dir).filePath("elements.tle").toStdString();
    QFile file(QString::fromStdString(elements));
    if (!file.open(QIODevice::WriteOnly)) return {};
    file.write(SKY_ELEMENTS);
    talvori::ArchiveWriter writer(archive, "render");
    talvori::tools::BeaconValues beacon;
    for (auto t = pass.aos + seconds(10); t < pass.tca - minutes(1); t += seconds(20)) {
        beacon.uptime_sec += 20;  // each beacon its own transmission
        const talvori::Bytes frame =
            talvori::tools::ax25_ui_frame("CQ", "QT7KNX", talvori::tools::beacon_payload(beacon));
        writer.add(talvori::parse_talvori_frame(frame, "AGWPE-RAW:P0", t));
    }
    writer.commit();
    return ", \"station_lat\": 38.7, \"station_lon\": -9.1, \"station_altitude_m\": 50, "
           "\"tle_path\": \"" +
           elements + "\"";
}

// The limits of --limits, written in the work directory; the settings' member that names them.
std::string write_limits(const QString& work_dir) {
    const QString path = QDir(work_dir).filePath("limits.json");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return {};
    file.write(R"({"sets": {"Render": {"values": {
        "battery_mv": {"red_low": 3300, "yellow_low": 3500},
        "rssi_dbm": {"yellow_low": -120}}}}})");
    return ", \"limits_path\": \"" + path.toStdString() + "\"";
}

// The dashboard with a beacon beyond the limits of --limits, in both languages at the smallest
// size and on a large screen.
bool render_limits(talvori::TalvoriApp& window, const QDir& out) {
    talvori::tools::BeaconValues v;
    v.beacon_id = 12;
    v.battery_mv = 3200;
    v.rssi = 125;
    v.bootcount = 3;
    v.uptime_sec = 5400;
    window._handle_new_frame(talvori::parse_talvori_frame(
        talvori::tools::ax25_ui_frame("CQ", "QT7KNX", talvori::tools::beacon_payload(v)), "KISS"));
    window._show_page(QStringLiteral("tab_dashboard"));
    for (const char* lang : {"en", "pt"}) {
        window._apply_language(lang);
        const std::pair<QSize, const char*> sizes[] = {{window.minimumSize(), "_min"},
                                                       {QSize(1920, 1080), "_large"}};
        for (const auto& [size, suffix] : sizes) {
            window.resize(size);
            settle(window);
            if (!save(window,
                      out.filePath(
                          QStringLiteral("%1_tab_dashboard_limits%2.png").arg(lang, suffix))))
                return false;
        }
    }
    return true;
}

// Beacons out of the shipped limits in the last minutes: the battery low (red after two), a
// reboot, a changed EPS mask; the reboot acknowledged with a comment, the mask's alarm shelved.
void take_in_alarms(talvori::TalvoriApp& window) {
    using namespace std::chrono;
    const auto now = time_point_cast<milliseconds>(system_clock::now());
    talvori::tools::BeaconValues v{.bootcount = 12, .battery_mv = 3900, .uptime_sec = 5000};
    const auto take = [&](minutes ago) {
        v.uptime_sec += 20;
        const talvori::Bytes frame =
            talvori::tools::ax25_ui_frame("CQ", "QT7KNX", talvori::tools::beacon_payload(v));
        window._handle_new_frame(talvori::parse_talvori_frame(frame, "AGWPE-RAW:P0", now - ago));
    };
    take(minutes(9));
    v.battery_mv = 3280;
    take(minutes(8));
    take(minutes(7));
    v.bootcount = 13;
    v.uptime_sec = 10;
    take(minutes(6));
    v.eps_mask = 0x05;
    take(minutes(5));
    auto* page = window.findChild<talvori::AlarmsPage*>();
    for (const auto& [rule, shelve] : {std::pair{"reboot", false}, {"eps_mask_change", true}}) {
        const auto rows =
            page->active_table->findItems(QString::fromLatin1(rule), Qt::MatchExactly);
        if (rows.isEmpty()) continue;
        page->active_table->selectRow(rows.front()->row());
        page->entry_alarm_comment->setText(shelve ? QString()
                                                  : QStringLiteral("watchdog reset, expected"));
        shelve ? page->shelve_chosen() : page->acknowledge_chosen();
    }
    page->active_table->clearSelection();
}

QDateTime as_clock(talvori::RxTime t) {
    return QDateTime::fromMSecsSinceEpoch(t.time_since_epoch().count(), Qt::UTC);
}

}  // namespace

// A pass of beacons as a sound card would give it, through the demodulator into the monitor.
void feed_pass(talvori::SignalMonitor& monitor) {
    constexpr double RATE = 48000;
    constexpr int BEACONS = 14;
    std::vector<float> audio;
    for (int i = 0; i < BEACONS; ++i) {
        talvori::tools::BeaconValues values;
        values.beacon_id = std::uint8_t(i);
        const talvori::Bytes frame =
            talvori::tools::ax25_ui_frame("CQ", "TL1", talvori::tools::beacon_payload(values));
        std::vector<float> samples = talvori::modulate_g3ruh({frame}, {RATE});
        samples.resize(samples.size() + std::size_t(RATE / 4));
        talvori::tools::impair(samples, RATE,
                               {.ebn0_db = 12 + 10 * std::sin(std::numbers::pi * i / (BEACONS - 1)),
                                .gain = 0.5,
                                .seed = std::uint32_t(i + 1)});
        audio.insert(audio.end(), samples.begin(), samples.end());
    }
    talvori::G3ruhDemodulator demod(RATE);
    std::vector<talvori::DemodulatedFrame> found;
    for (std::size_t at = 0; at < audio.size(); at += 4800) {
        const auto block = std::span<const float>(audio).subspan(
            at, std::min<std::size_t>(4800, audio.size() - at));
        found.clear();
        demod.process(block, found);
        monitor.feed(block, RATE);
        for (const auto& f : found) monitor.on_frame(f);
    }
}

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool pass = args.removeAll(QStringLiteral("--pass")) > 0;
    const bool loading = args.removeAll(QStringLiteral("--loading")) > 0;
    const bool history = args.removeAll(QStringLiteral("--history")) > 0;
    const bool sky = args.removeAll(QStringLiteral("--sky")) > 0;
    const bool limits = args.removeAll(QStringLiteral("--limits")) > 0;
    const bool alarms = args.removeAll(QStringLiteral("--alarms")) > 0;
    const QDir out(args.isEmpty() ? QStringLiteral("page_renders") : args.first());
    QDir().mkpath(out.path());
    QTemporaryDir settings_dir;
    const std::filesystem::path archive = settings_dir.filePath("archive.sqlite").toStdString();
    if (history) write_history(archive);
    const talvori::orbit::Pass high = sky ? high_pass() : talvori::orbit::Pass{};
    const std::string sky_members = sky ? write_sky(settings_dir.path(), archive, high) : "";
    const std::string limits_member = limits   ? write_limits(settings_dir.path())
                                      : alarms ? ", \"limits_path\": \"" TALVORI_SOURCE_DIR
                                                 "/resources/limits.json\""
                                               : "";
    QFile config(settings_dir.filePath("config.json"));
    if (!config.open(QIODevice::WriteOnly) ||
        config.write(QByteArray("{\"archive_path\": \"") +
                     QByteArray::fromStdString(archive.string()) + "\"" +
                     QByteArray::fromStdString(sky_members) +
                     QByteArray::fromStdString(limits_member) + "}") < 0)
        return 1;
    config.close();

    QDateTime now = sky ? as_clock(high.tca - std::chrono::minutes(1)) : QDateTime();
    talvori::TalvoriApp window(std::make_unique<talvori::tools::SilentDialogs>(),
                               settings_dir.filePath("config.json").toStdString(), [&now] {
                                   return now.isValid() ? now : QDateTime::currentDateTime();
                               });
    window.show();
    // The automatic log file stays in the throw-away directory.
    window.findChild<QLineEdit*>(QStringLiteral("entry_log_file"))
        ->setText(settings_dir.filePath("talvori1_telemetry.log"));
    if (pass && !take_in_pass(window)) {
        std::fprintf(stderr, "[-] cannot read the reference recording\n");
        return 1;
    }
    if (alarms) take_in_alarms(window);
    int written = 0;
    auto* signal = window.findChild<talvori::SignalPage*>();
    for (const char* lang : {"en", "pt"}) {
        window._apply_language(lang);
        window._show_page(QStringLiteral("tab_signal"));
        settle(window);
        if (!save(window, out.filePath(QStringLiteral("%1_tab_signal_empty.png").arg(lang))))
            return 1;
        ++written;
    }
    talvori::SignalMonitor monitor;
    feed_pass(monitor);
    signal->set_monitor(&monitor);
    for (const char* lang : {"en", "pt"}) {
        window._apply_language(lang);
        for (const bool collapsed : {false, true}) {
            if (window.findChild<talvori::Sidebar*>()->collapsed() != collapsed)
                window._toggle_sidebar();
            const std::pair<QSize, const char*> sizes[] = {{QSize(940, 630), ""},
                                                           {window.minimumSize(), "_min"},
                                                           {QSize(1920, 1080), "_large"}};
            for (const auto& [size, size_suffix] : sizes) {
                window.resize(size);
                const QString suffix = QString(collapsed ? "_collapsed" : "") + size_suffix;
                for (const talvori::NavItem& item : talvori::Sidebar::_nav_items) {
                    window._show_page(QString::fromUtf8(item.page_key));
                    settle(window);
                    const QString file = out.filePath(
                        QStringLiteral("%1_%2%3.png").arg(lang, item.page_key, suffix));
                    if (!save(window, file)) return 1;
                    ++written;
                }
            }
        }
    }
    if (!render_sound_card(window, out)) return 1;
    written += 4;
    if (sky) {
        now = as_clock(high.aos - std::chrono::minutes(41) - std::chrono::seconds(12));
        window.findChild<talvori::SkyControl*>()->refresh();
        if (window.findChild<talvori::Sidebar*>()->collapsed()) window._toggle_sidebar();
        window._show_page(QStringLiteral("tab_passes"));
        for (const char* lang : {"en", "pt"}) {
            window._apply_language(lang);
            const std::pair<QSize, const char*> sizes[] = {{QSize(940, 630), ""},
                                                           {window.minimumSize(), "_min"},
                                                           {QSize(1920, 1080), "_large"}};
            for (const auto& [size, size_suffix] : sizes) {
                window.resize(size);
                settle(window);
                if (!save(window,
                          out.filePath(
                              QStringLiteral("%1_tab_passes_before%2.png").arg(lang, size_suffix))))
                    return 1;
                ++written;
            }
        }
        // The settings page scrolled to its orbit card, with elements pasted that are refused
        // (a bad checksum: nothing is written), at the smallest size and on a large screen.
        window._show_page(QStringLiteral("tab_settings"));
        QByteArray broken = SKY_ELEMENTS;
        broken[68] = '7';
        window.findChild<QPlainTextEdit*>(QStringLiteral("text_elements"))
            ->setPlainText(QString::fromLatin1(broken));
        window.findChild<QPushButton*>(QStringLiteral("btn_use_elements"))->click();
        for (const char* lang : {"en", "pt"}) {
            window._apply_language(lang);
            for (const auto& [size, size_suffix] : {std::pair{window.minimumSize(), "_min"},
                                                    std::pair{QSize(1920, 1080), "_large"}}) {
                window.resize(size);
                settle(window);
                window.findChild<QWidget*>(QStringLiteral("tab_settings"))
                    ->findChild<QScrollArea*>()
                    ->ensureWidgetVisible(window.findChild<QWidget*>(QStringLiteral("card_orbit")));
                settle(window);
                if (!save(window, out.filePath(QStringLiteral("%1_tab_settings_orbit%2.png")
                                                   .arg(lang, size_suffix))))
                    return 1;
                ++written;
            }
        }
    }
    if (loading) {
        if (!render_loading(window, out, settings_dir.path())) return 1;
        written += 3;
    }
    if (limits) {
        if (!render_limits(window, out)) return 1;
        written += 4;
    }
    std::printf("[+] %d pages rendered to %s\n", written, qPrintable(out.absolutePath()));
    return 0;
}
