/*
 * Creates a named QLabel in ui_font at the given pixel size and weight, with the given text colour
 * and a transparent background.
 */
#include "labels.hpp"

#include <QLabel>

#include "style.hpp"

namespace talvori {

QLabel* make_label(const QString& name, int px, bool bold, const char* colour, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setFont(ui_font(px, bold));
    set_style(label, QStringLiteral("color: %1; background: transparent;").arg(colour));
    return label;
}

}  // namespace talvori
