/*
 * Implements Dialogs with Qt's modal dialogs and the application clipboard. Both file questions
 * share run_file_dialog, and the accept mode decides between saving and opening. Each call blocks
 * until the person answers.
 */
#include "qt_dialogs.hpp"

#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>

namespace talvori {
namespace {

QString run_file_dialog(QWidget* parent, const FileDialogRequest& request,
                        QFileDialog::AcceptMode mode) {
    QFileDialog dialog(parent, request.title);
    dialog.setAcceptMode(mode);
    // Saving accepts a name that does not exist yet; opening accepts only an existing file.
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile
                                                       : QFileDialog::ExistingFile);
    dialog.setNameFilters(request.filters);
    // The suffix is added to a typed name that has none; an empty suffix adds nothing.
    dialog.setDefaultSuffix(request.default_suffix);
    if (!request.initial_name.isEmpty()) dialog.selectFile(request.initial_name);
    // A cancelled dialog gives an empty path, which is what the interface promises callers.
    if (dialog.exec() != QDialog::Accepted) return {};
    // value(0) yields an empty string if nothing was selected.
    return dialog.selectedFiles().value(0);
}

}  // namespace

QString QtDialogs::ask_save_path(QWidget* parent, const FileDialogRequest& request) {
    return run_file_dialog(parent, request, QFileDialog::AcceptSave);
}

QString QtDialogs::ask_open_path(QWidget* parent, const FileDialogRequest& request) {
    return run_file_dialog(parent, request, QFileDialog::AcceptOpen);
}

void QtDialogs::show_message(QWidget* parent, MessageKind kind, const QString& title,
                             const QString& text) {
    switch (kind) {
        case MessageKind::info:
            QMessageBox::information(parent, title, text);
            break;
        case MessageKind::warning:
            QMessageBox::warning(parent, title, text);
            break;
        case MessageKind::error:
            QMessageBox::critical(parent, title, text);
            break;
    }
}

bool QtDialogs::ask_yes_no(QWidget* parent, const QString& title, const QString& text) {
    // No is the default button, so pressing Enter does not answer yes.
    return QMessageBox::warning(parent, title, text, QMessageBox::Yes | QMessageBox::No,
                                QMessageBox::No) == QMessageBox::Yes;
}

void QtDialogs::set_clipboard_text(const QString& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
}

}  // namespace talvori
