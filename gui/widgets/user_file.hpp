#pragma once
// Saving a document that the user asked for (the log, the sensor table) to the path they chose.
#include <QString>
#include <functional>
#include <string>
#include <string_view>

#include "dialogs.hpp"

namespace talvori {

// Writes text in place of any file at path, whole or not at all (a full disk or a read-only
// directory leaves the old file as it was). On failure shows the error box, titled "Error", with
// the failure's description, and returns false.
bool save_user_file(Dialogs& dialogs, QWidget* parent, const QString& path, std::string_view text);

// Asks where to save, writes the text made then, and tells so in a box titled "Talvori-1":
// saved_text followed by the path. A cancelled dialog ends it quietly, a failed write with the
// error box.
void save_through_dialog(Dialogs& dialogs, QWidget* parent, const FileDialogRequest& request,
                         const std::function<std::string()>& make_text, const QString& saved_text);

}  // namespace talvori
