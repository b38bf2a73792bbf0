/*
 * Writes files the user chose through write_file_atomically. Any std::exception it throws becomes
 * an error box and a false return. The file is chosen through the save dialog, and its text is
 * written and confirmed in that order.
 */
#include "user_file.hpp"

#include <sys/stat.h>

#include <QFile>
#include <exception>

#include "files.hpp"

namespace talvori {

bool save_user_file(Dialogs& dialogs, QWidget* parent, const QString& path, std::string_view text) {
    try {
        // The path is encoded the way the local file system expects; the mode bits passed give the
        // owner read and write and everyone else read.
        write_file_atomically(QFile::encodeName(path).toStdString(), text,
                              S_IRUSR | S_IWUSR | S_IRGRP | S_IROTH);
        return true;
    } catch (const std::exception& e) {
        dialogs.show_message(parent, MessageKind::error, QStringLiteral("Error"),
                             QString::fromLocal8Bit(e.what()));
        return false;
    }
}

void save_through_dialog(Dialogs& dialogs, QWidget* parent, const FileDialogRequest& request,
                         const std::function<std::string()>& make_text, const QString& saved_text) {
    const QString path = dialogs.ask_save_path(parent, request);
    if (path.isEmpty()) return;
    // make_text runs only once a path has been chosen, so a cancelled dialog builds no text.
    if (!save_user_file(dialogs, parent, path, make_text())) return;
    dialogs.show_message(parent, MessageKind::info, QStringLiteral("Talvori-1"), saved_text + path);
}

}  // namespace talvori
