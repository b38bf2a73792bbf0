#pragma once
// Dialogs for tools that run the window unattended: nobody answers. File dialogs are cancelled,
// questions answered no, and messages printed on standard output.
#include <cstdio>

#include "dialogs.hpp"

namespace talvori::tools {

class SilentDialogs final : public Dialogs {
  public:
    QString ask_save_path(QWidget*, const FileDialogRequest&) override { return {}; }
    QString ask_open_path(QWidget*, const FileDialogRequest&) override { return {}; }
    void show_message(QWidget*, MessageKind, const QString& title, const QString& text) override {
        std::printf("[*] %s: %s\n", qPrintable(title), qPrintable(text));
    }
    bool ask_yes_no(QWidget*, const QString&, const QString&) override { return false; }
    void set_clipboard_text(const QString&) override {}
};

}  // namespace talvori::tools
