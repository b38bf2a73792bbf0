/*
 * Saves a document the user chose to write, atomically, with read-write access for the owner and
 * read-only access for group and others; any thrown failure becomes an error box instead of
 * escaping.
 */
#include "user_file.hpp"

#include <sys/stat.h>

#include <QFile>
#include <exception>

#include "files.hpp"

namespace talvori {

bool save_user_file(Dialogs& dialogs, QWidget* parent, const QString& path, std::string_view text) {
    try {
        // encodeName gives the path in the file system's local encoding.
        write_file_atomically(QFile::encodeName(path).toStdString(), text,
                              S_IRUSR | S_IWUSR | S_IRGRP | S_IROTH);
        return true;
    } catch (const std::exception& e) {
        dialogs.show_message(parent, MessageKind::error, QStringLiteral("Error"),
                             QString::fromLocal8Bit(e.what()));
        return false;
    }
}

}  // namespace talvori
