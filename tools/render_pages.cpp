// Renders every page of the monitor window offscreen to PNG files, for looking at the screens:
// both languages, sidebar expanded and collapsed, at the window's first size and at its
// minimum size. The settings are read from and written to a throw-away directory.
//
//   render_pages [OUT_DIR]   (default: page_renders)
//
// Files: OUT_DIR/<lang>_<page>[_collapsed][_min].png
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>

#include "gui/sidebar.hpp"
#include "gui/talvori_app.hpp"

namespace {

void settle() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("page_renders"));
    QDir().mkpath(out.path());
    QTemporaryDir settings_dir;

    talvori::TalvoriApp window(nullptr, settings_dir.filePath("config.json").toStdString());
    window.show();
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
