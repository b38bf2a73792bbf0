// Renders every page of the monitor window offscreen to PNG files, for looking at the screens:
// both languages, sidebar expanded and collapsed, at the window's first size, at its minimum
// size and on a large screen. The settings are read from and written to a throw-away directory.
//
//   render_pages [OUT_DIR] [--pass]   (default: page_renders)
//
// With --pass the injector page first loads the reference recording with its propagate option
// ticked, so that the injector shows the batch and the dashboard, the plot and the sensor page
// show the pass.
//
// Files: OUT_DIR/<lang>_<page>[_collapsed][_min|_large].png
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <cstdio>
#include <utility>

#include "gui/check_box.hpp"
#include "gui/injector_page.hpp"
#include "gui/sidebar.hpp"
#include "gui/talvori_app.hpp"

namespace {

// Layouts follow a resize through posted events; the plot draws itself again a moment later.
void settle(const talvori::TalvoriApp& window) {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    const auto* plot = window.findChild<talvori::TelemetryMultiPlotView*>();
    while (plot->resize_pending()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Nobody answers: file dialogs are cancelled, questions answered no; messages are printed.
class SilentDialogs final : public talvori::Dialogs {
  public:
    QString ask_save_path(QWidget*, const talvori::FileDialogRequest&) override { return {}; }
    QString ask_open_path(QWidget*, const talvori::FileDialogRequest&) override { return {}; }
    void show_message(QWidget*, talvori::MessageKind, const QString& title,
                      const QString& text) override {
        std::printf("[*] %s: %s\n", qPrintable(title), qPrintable(text));
    }
    bool ask_yes_no(QWidget*, const QString&, const QString&) override { return false; }
    void set_clipboard_text(const QString&) override {}
};

// The reference recording through the injector page, propagated to the frame intake.
bool take_in_pass(talvori::TalvoriApp& window) {
    window.resource_dir = TALVORI_SOURCE_DIR "/resources";
    auto* injector = window.findChild<talvori::InjectorPage*>();
    injector->chk_propagate->setChecked(true);
    injector->_load_qn5rva_kss();
    return window.received_frames_count > 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool pass = args.removeAll(QStringLiteral("--pass")) > 0;
    const QDir out(args.isEmpty() ? QStringLiteral("page_renders") : args.first());
    QDir().mkpath(out.path());
    QTemporaryDir settings_dir;

    talvori::TalvoriApp window(std::make_unique<SilentDialogs>(),
                               settings_dir.filePath("config.json").toStdString());
    window.show();
    // The automatic log file stays in the throw-away directory.
    window.findChild<QLineEdit*>(QStringLiteral("entry_log_file"))
        ->setText(settings_dir.filePath("talvori1_telemetry.log"));
    if (pass && !take_in_pass(window)) {
        std::fprintf(stderr, "[-] cannot read the reference recording\n");
        return 1;
    }
    int written = 0;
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
                    if (!window.grab().save(file)) {
                        std::fprintf(stderr, "[-] cannot write %s\n", qPrintable(file));
                        return 1;
                    }
                    ++written;
                }
            }
        }
    }
    std::printf("[+] %d pages rendered to %s\n", written, qPrintable(out.absolutePath()));
    return 0;
}
