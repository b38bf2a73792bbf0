#pragma once
// Everything the window asks of the person in front of it or hands to the desktop: file
// dialogs, message boxes, yes/no questions and the clipboard. The window goes through this
// interface only, so tests can answer in place of a person.
#include <QString>
#include <QStringList>

class QWidget;

namespace talvori {

struct FileDialogRequest {
    QString title;
    QStringList filters;     // "Text Files (*.txt)", ... in the order shown
    QString default_suffix;  // added to a typed name without one; no dot
    QString initial_name;    // proposed file name; empty for none
};

enum class MessageKind { info, warning, error };

class Dialogs {
  public:
    virtual ~Dialogs() = default;

    // The chosen path, or an empty text when the dialog was cancelled.
    virtual QString ask_save_path(QWidget* parent, const FileDialogRequest& request) = 0;
    virtual QString ask_open_path(QWidget* parent, const FileDialogRequest& request) = 0;

    virtual void show_message(QWidget* parent, MessageKind kind, const QString& title,
                              const QString& text) = 0;
    // A question with a warning icon; true for yes.
    virtual bool ask_yes_no(QWidget* parent, const QString& title, const QString& text) = 0;

    // Replaces whatever the clipboard held by text.
    virtual void set_clipboard_text(const QString& text) = 0;
};

}  // namespace talvori
