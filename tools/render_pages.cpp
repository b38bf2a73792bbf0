// Renders every page of the monitor window offscreen to PNG files, for looking at the screens:
// both languages, sidebar expanded and collapsed, at the window's first size and at its
// minimum size. Then, in each language, the injector page after loading the reference
// recording with the propagate option ticked, and the dashboard that it fed. The settings and
// the automatic log file are kept in a throw-away directory.
//
//   render_pages [OUT_DIR]   (default: page_renders)
//
// Files: OUT_DIR/<lang>_<page>[_collapsed][_min].png, OUT_DIR/<lang>_<page>_reference.png
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

#include "gui/check_box.hpp"
#include "gui/injector_page.hpp"
#include "gui/sidebar.hpp"
#include "gui/talvori_app.hpp"

namespace {

void settle() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

// Nobody answers: file dialogs are cancelled, questions answered no, messages only printed.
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

bool save(QWidget& window, const QDir& out, const QString& name) {
    settle();
    const QString file = out.filePath(name + ".png");
    if (window.grab().save(file)) return true;
    std::fprintf(stderr, "[-] cannot write %s\n", qPrintable(file));
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("page_renders"));
    QDir().mkpath(out.path());
    QTemporaryDir settings_dir;
    QFile config(settings_dir.filePath("config.json"));
    if (!config.open(QIODevice::WriteOnly)) return 1;
    config.write(QStringLiteral(R"({"log_file_path": "%1"})")
                     .arg(settings_dir.filePath("talvori1_telemetry.log"))
                     .toUtf8());
    config.close();

    talvori::TalvoriApp window(std::make_unique<SilentDialogs>(), config.fileName().toStdString());
    window.resource_dir = TALVORI_RESOURCE_DIR;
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
                    if (!save(window, out,
                              QStringLiteral("%1_%2%3").arg(lang, item.page_key, suffix)))
                        return 1;
                    ++written;
                }
            }
        }
    }
    if (window.findChild<talvori::Sidebar*>()->collapsed()) window._toggle_sidebar();
    window.resize(940, 630);
    auto* injector = window.findChild<talvori::InjectorPage*>();
    injector->chk_propagate->setChecked(true);
    for (const char* lang : {"en", "pt"}) {
        window._apply_language(lang);
        injector->_load_qn5rva_kss();
        for (const char* page : {"tab_inject", "tab_dashboard"}) {
            window._show_page(QString::fromLatin1(page));
            if (!save(window, out, QStringLiteral("%1_%2_reference").arg(lang, page))) return 1;
            ++written;
        }
    }
    std::printf("[+] %d pages rendered to %s\n", written, qPrintable(out.absolutePath()));
    return 0;
}
