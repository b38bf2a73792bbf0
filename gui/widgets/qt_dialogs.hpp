/*
 * Declares QtDialogs, the Dialogs implementation that uses Qt's modal dialogs and the application
 * clipboard; each method is defined in qt_dialogs.cpp.
 */
#pragma once
// The desktop's own dialogs and clipboard.
#include "dialogs.hpp"

namespace talvori {

class QtDialogs final : public Dialogs {
  public:
    QString ask_save_path(QWidget* parent, const FileDialogRequest& request) override;
    QString ask_open_path(QWidget* parent, const FileDialogRequest& request) override;
    void show_message(QWidget* parent, MessageKind kind, const QString& title,
                      const QString& text) override;
    bool ask_yes_no(QWidget* parent, const QString& title, const QString& text) override;
    void set_clipboard_text(const QString& text) override;
};

}  // namespace talvori
