// Renders every page of the monitor window offscreen to PNG files, for looking at the screens:
// both languages, sidebar expanded and collapsed, at the window's first size and at its
// minimum size. The settings are read from and written to a throw-away directory.
//
//   render_pages [OUT_DIR] [--pass]   (default: page_renders)
//
// With --pass the window first takes in the beacons of the reference recording, as the
// injector hands them over, so that the dashboard, the plot and the sensor page show a pass.
//
// Files: OUT_DIR/<lang>_<page>[_collapsed][_min].png
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <cstdio>

#include "app/files.hpp"
#include "app/recording_batch.hpp"
#include "gui/sidebar.hpp"
#include "gui/talvori_app.hpp"

namespace {

void settle() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

// The reference recording's beacons through the window's frame intake.
bool take_in_pass(talvori::TalvoriApp& window) {
    const talvori::FileRead kss = talvori::read_file_bytes(
        TALVORI_SOURCE_DIR "/resources/2026-09-06_qn5rva_portable_talvori-1.kss");
    if (!kss.ok) return false;
    talvori::TalvoriApp::FrameBurst burst(window);
    return talvori::decode_recording(
               "pass.kss", kss.bytes, window.current_lang, true,
               [&](const talvori::DecodedFrame& f) { window._handle_new_frame(f); })
        .has_value();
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

    talvori::TalvoriApp window(nullptr, settings_dir.filePath("config.json").toStdString());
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
            for (const QSize size : {QSize(940, 630), window.minimumSize()}) {
                window.resize(size);
                const QString suffix = QString(collapsed ? "_collapsed" : "") +
                                       (size == window.minimumSize() ? "_min" : "");
                for (const talvori::NavItem& item : talvori::Sidebar::_nav_items) {
                    window._show_page(QString::fromUtf8(item.page_key));
                    settle();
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
