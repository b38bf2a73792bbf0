#pragma once
// Saving a document that the user asked for (the log, the sensor table) to the path they chose.
#include <QString>
#include <string_view>

#include "dialogs.hpp"

namespace talvori {

// Writes text in place of any file at path, whole or not at all (a full disk or a read-only
// directory leaves the old file as it was). On failure shows the error box, titled "Error", with
// the failure's description, and returns false.
bool save_user_file(Dialogs& dialogs, QWidget* parent, const QString& path, std::string_view text);

}  // namespace talvori
