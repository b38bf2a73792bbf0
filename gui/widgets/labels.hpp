#pragma once
// A named label in the window's font, coloured, on its parent's background.
#include <QString>

class QLabel;
class QWidget;

namespace talvori {

QLabel* make_label(const QString& name, int px, bool bold, const char* colour, QWidget* parent);

}  // namespace talvori
